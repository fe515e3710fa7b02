#pragma once

// The viewer's main window: an MDI frame whose children are lap windows, one per session file, one per connection
// to a timing program and one per DS Router. Started with "-c host[:port]" it is a kiosk that follows one timing
// program and offers nothing that opens or connects anything else.

#include <QMainWindow>

#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace manager {
class TFrmSAPI5;
}
namespace timing {
class IDispositivoAudio;
class TListaIdiomas;
}

namespace viewer {

class TFrmListaVueltas;

struct OpcionesVisor {
    QString carpetaAjustes;   // "kolvar.ini", "miradex.ini" and "Datos" lie in it (trailing "/")
    QString carpetaRecursos;  // the program's sounds
    manager::TFrmSAPI5 *voz = nullptr;
    timing::IDispositivoAudio *audio = nullptr;  // none: the default audio output
};

class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(OpcionesVisor opciones, QWidget *parent = nullptr);
    ~TFrmMain() override;

    // A session file in a new lap window; an error is shown and no window stays. The window, or none.
    TFrmListaVueltas *AbrirDatos(const QString &fichero);
    // The arguments after the program's name.
    void ProcesarLineaComandos(const QStringList &parametros);
    bool Quiosco() const { return quiosco_; }

    // Menu commands.
    void Abrir1Click();
    void CerrarTodo1Click();
    void ConectarKolvar1Click();
    void ConectarDSRouter1Click();
    void Cascada1Click();
    void Mosaico1Click();
    void ReorganizarIconos1Click();
    void Banner1Click();
    void Lectura1Click();
    // "&Usuario y contraseña de Kolvar ...": the viewer's logon, kept for the next connections; a window that the
    // timing program refused connects again with it.
    void UsuarioKolvar1Click();
    // "&Pista de la carrera ...": the active lap window's replay options, where a track file is chosen.
    void Pista1Click();
    void AcercaDe1Click();
    void CambiarIdioma(const QString &codigo);
    // "&Banner" and "&Pista de la carrera ...": enabled with a lap window; the banner checked when the active one's
    // shows.
    void ActualizarMenus();

    QList<TFrmListaVueltas *> Ventanas() const;
    TFrmListaVueltas *VentanaActiva() const;
    QMdiArea *Mdi() const { return mdi_; }
    QString HostUltimo() const { return host_; }
    quint16 PuertoUltimo() const { return puerto_; }

    QMenu *Archivo1, *Ventana1, *Herramientas1, *Idioma1;
    QAction *Abrir1, *CerrarTodo1, *Separador1, *ConectarKolvar1, *ConectarDSRouter1, *Separador2, *Salir1;
    QAction *Cascada1, *Mosaico1, *ReorganizarIconos1, *Banner1;
    QAction *Lectura1, *Pista1, *UsuarioKolvar1, *AcercaDe1;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The lap windows close first, each writing the recording of the race it follows.
    void closeEvent(QCloseEvent *event) override;

private:
    TFrmListaVueltas *NuevaVentana();
    // A timing program's window: connected with the stored logon; a refusal asks for another pair.
    void ConectarKolvar(TFrmListaVueltas &ventana, bool autoConectar);
    // Asks for the logon (why, when a window was refused) and connects the refused windows again with it.
    void PedirLogon(const QString &motivo);
    QString FicheroMiradex() const;
    void Traducir();
    void MenuIdiomas();
    void ListaVentanas();
    QString Logo() const;
    // The lap window's banner at the top (or the bottom) of the workspace, below the menu bar.
    void ColocarBanner(TFrmListaVueltas &ventana, bool abajo);

    OpcionesVisor opciones_;
    QMdiArea *mdi_;
    std::unique_ptr<timing::TListaIdiomas> idiomas_;
    QList<QAction *> accionesVentanas_;
    QString host_ = QStringLiteral("localhost");
    quint16 puerto_ = 5000;
    bool quiosco_ = false;
    bool pidiendoLogon_ = false;
};

}  // namespace viewer
