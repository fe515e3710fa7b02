#pragma once

// The dialog that names the timing program (or DS Router) to connect to: a host, optionally ":" and a port, a
// track simulator file (a web address or a file on this computer) and the auto-reconnect choice. It keeps the recent servers in "miradex.ini".

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace viewer {

// A host and port as typed: split at the first ":"; an empty host is "localhost", a port that is not a number
// (or none) the default.
struct ServidorPuerto {
    QString host;
    quint16 puerto = 0;
};
ServidorPuerto SepararServidor(const QString &texto, quint16 puertoDefecto);

class TfrmInputServer : public QDialog {
    Q_OBJECT
public:
    static constexpr quint16 PuertoKolvar = 5000;
    static constexpr quint16 PuertoDSRouter = 7000;

    explicit TfrmInputServer(QWidget *parent = nullptr);
    // Saves the recent servers (when they were loaded), whatever the dialog's result.
    ~TfrmInputServer() override;

    // Remembers the settings folder and loads the recent servers into the drop-down.
    void CargarRecientes(const QString &carpeta);
    // An empty text is ignored; an entry equal but for letter case goes; the text goes to the top, selected.
    void AgregarReciente(const QString &texto);
    QStringList Recientes() const;
    QString Servidor() const;
    quint16 Puerto() const;
    quint16 PuertoDefecto = PuertoKolvar;

    // "C&onectar": the text joins the recent servers and the dialog closes with OK.
    void BtnConectarClick();
    // "...": a track simulator file on this computer, chosen in the open dialog, in place of an address.
    void BtnExplorarPistaClick();

    QLabel *lServidor;
    QComboBox *CBServidor;
    QLabel *lURL;
    QLineEdit *EURLTrack;
    QPushButton *BtnExplorarPista;
    QCheckBox *ChkAutoConnect;
    QPushButton *BtnConectar;
    QPushButton *BtnCancelar;

private:
    void GuardarRecientes();
    QString carpeta_;
};

}  // namespace viewer
