#pragma once

// The race window's side of the live-results service: the stream, its toolbar button and follower count, the
// practice uploads of the results client, the results page's address, and the stream's part of race control's
// outputs (start, pause, standings and end).

#include "PaginasRed.h"
#include "RaceDataServices.h"
#include "RaceServices.h"
#include "uLiveResults.h"

#include <QPointer>

class QAction;
class QLabel;

namespace manager { class TLiveConfig; }

namespace timing {

class TFrmMain;

class LiveServices : public LiveResultsHost, public PracticeUploader, public IServicioRed {
public:
    // Race control's outputs go through this object's while it lives; the toolbar gets the live button and the
    // follower count.
    explicit LiveServices(TFrmMain &ventana);
    ~LiveServices() override;
    LiveServices(const LiveServices &) = delete;
    LiveServices &operator=(const LiveServices &) = delete;

    TLiveResults &Live() { return *live_; }
    // The account store of the options window (none before it exists).
    manager::TLiveConfig *Cuentas() const;

    void BtnLiveClick();
    void MostrarEstadoLive(bool transmitiendo);
    void ActualizarInfoLive();
    // The results page of the race, from the results service the account names.
    QString UrlResultados() const;
    // After an installation: every account back to the default servers.
    void ReiniciarServidoresLive();

    QAction *BtnLive = nullptr;
    QAction *PanelLive = nullptr;
    QLabel *lLiveSessionCount = nullptr;

    // ---- LiveResultsHost ----
    void EscribirLog(const QString &texto, int nivel) override;
    void IndicadorLive(bool transmitiendo) override { MostrarEstadoLive(transmitiendo); }
    void LiveDesconectado() override;
    void MostrarClientesLive(int cuantos) override;
    std::int64_t TiempoCarreraMs() const override;
    void EnviarInfoSesion() override;
    void EnviarResultadosLive() override;
    bool EnArranque() const override;

    // ---- PracticeUploader ----
    bool EnviarEntrenamientos() const override;
    void QueuePractice(int idEntreno, const QString &guid, const QByteArray &json, Completion completion) override;

    // ---- IServicioRed (the live part; the viewer service is another's) ----
    void ActivarLive(bool activar) override { live_->Activar(activar); }
    void MostrarBotonLive(bool visible) override;
    void CargarCuentaLive(const manager::TLiveConfig &cuentas, const QString &seccion) override;
    void GuardarConfiguracionLive(const QString &fichero, const QString &seccion) override
    {
        live_->GuardarConfiguracion(fichero, seccion);
    }
    QString ServidorLive() const override { return live_->Servidor(); }
    int PuertoLive() const override { return live_->Puerto(); }
    void AsignarServidorLive(const QString &host, int puerto) override;
    void AsignarMaxReintentos(int n) override { live_->MaxReintentos = n; }
    manager::TLiveApi *Api() override { return &live_->Api(); }
    bool ServicioVisores() const override;
    void DesconectarVisor(int fila) override;
    QList<QPair<QString, QDateTime>> ClientesVisores() const override;

private:
    class SalidasLive;

    TFrmMain &v_;
    std::unique_ptr<TLiveResults> live_;
    std::unique_ptr<SalidasLive> salidas_;
};

}  // namespace timing
