// The race window's side of the options window's track and database pages: track length and minimum lap of the
// current circuit, its track record, the laps window's circuit data, and no database change during a race.

#include "PaginaBaseDatos.h"
#include "PaginaCircuito.h"
#include "lapview/uFrmListaVueltas.h"
#include "uFrmMain.h"
#include "uOpciones.h"

#include <QLineEdit>
#include <QLocale>

namespace timing {

namespace {

class ServicioCircuitoVentana : public IServicioCircuito {
public:
    explicit ServicioCircuitoVentana(TFrmMain &v) : v_(v) {}
    void EscribirLog(const QString &texto, int nivel) override { v_.EscribirLog(texto, nivel); }
    void AsignarLongitudPista(double metros) override { v_.Sesion().LongitudCircuito = int(metros); }
    void AsignarTiempoMinimo(double segundos) override
    {
        v_.ETiempoMinimo->setText(QLocale::c().toString(segundos));
        v_.ETiempoMinimoChange();
    }
    void GuardarRecordCircuito() override { v_.GuardarRecordCircuito(); }
    void LimpiarRecordsCircuito() override { v_.Sesion().RecordsPista.Clear(); }
    void RecargarCircuito() override
    {
        if (v_.FrmListaVueltas)
            v_.FrmListaVueltas->RecargarCircuito();
    }

private:
    TFrmMain &v_;
};

}  // namespace

void TFrmMain::CrearCircuito()
{
    servicioCircuito_ = std::make_shared<ServicioCircuitoVentana>(*this);
    if (!FrmOpciones)
        return;
    FrmOpciones->PaginaCircuito().AsignarServicio(servicioCircuito_.get());
    FrmOpciones->PaginaBaseDatos().CarreraEnCurso = [this] { return CarreraIniciada(); };
}

}  // namespace timing
