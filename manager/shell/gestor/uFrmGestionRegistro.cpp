// The main window's entries of the driver register: the register child window, the organisation's transponders,
// the class editor, and the race windows' entry dialog.

#include "uFrmGestion.h"

#include "ResultadosPrueba.h"
#include "uClases.h"
#include "VentanaPilotos.h"
#include "uFrmClases.h"
#include "DialogoPiloto.h"
#include "uFrmPrueba.h"
#include "uFrmTransponders.h"
#include "uPrueba.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextEdit>
#include <QTimer>

namespace manager {

namespace {

// What a race window asks of the register: an entry of a heat or final opens in the driver dialog.
class ServiciosRegistro : public QObject, public TServiciosPrueba {
public:
    ServiciosRegistro(TFrmPrueba &ventana, TDatos &datos) : QObject(&ventana), ventana_(ventana), datos_(datos) {}

    void VerInscripcion(TInscripcion &inscripcion) override
    {
        ResultadosPrueba &r = ventana_.Resultados();
        if (!EditarInscripcionPrueba(&ventana_, datos_, r.Prueba(), inscripcion, r.EsFormatoQ()))
            return;
        // The entry lives in the list being shown: the window reloads once the double click is over.
        QTimer::singleShot(0, &ventana_, [v = &ventana_] { v->ActualizarSerie(0); });
    }

private:
    TFrmPrueba &ventana_;
    TDatos &datos_;
};

}  // namespace

timing::TClases &TFrmGestion::Clases() { return timing::Clases; }

void TFrmGestion::ConectarRegistro(TFrmPrueba &ventana)
{
    ventana.Resultados().FijarServicios(new ServiciosRegistro(ventana, *datos_));
}

void TFrmGestion::MostrarRegistroPilotos()
{
    if (!datos_ || !datos_->Abierta())
        return;
    TFrmPilotos *registro = nullptr;
    QMdiSubWindow *sub = nullptr;
    for (QMdiSubWindow *w : mdi_->subWindowList())
        if ((registro = qobject_cast<TFrmPilotos *>(w->widget()))) {
            sub = w;
            break;
        }
    if (!registro) {
        registro = new TFrmPilotos(*datos_);
        registro->setAttribute(Qt::WA_DeleteOnClose);
        registro->SoloActivosCambiado = [this](bool marcado) { SoloPilotosActivos = marcado; };
        sub = mdi_->addSubWindow(registro);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(mdi_->viewport()->size() * 0.8);
    }
    registro->Informe->clear();
    registro->ChkSoloActivos->setChecked(SoloPilotosActivos);
    sub->show();
    mdi_->setActiveSubWindow(sub);
    registro->EBuscar->setFocus();
}

void TFrmGestion::MostrarTranspondersDisponibles()
{
    if (FrmTransponders)
        FrmTransponders->exec();
}

void TFrmGestion::MostrarClases()
{
    if (!datos_ || !datos_->Abierta())
        return;
    TFrmClases ventana(*datos_, this);
    ventana.exec();
}

}  // namespace manager
