#pragma once

#include "ResultadosPrueba.h"
#include "uDatos.h"
#include "uImpresionGestor.h"

#include <memory>

namespace manager {

class TFrmConflictos;
class TFrmGestion;
struct PilotoDeInscripcion;

// What the race meeting windows reach through the main window: its recent races, its pipe to the timing program
// and the driver register. The other windows' services keep their defaults until those windows exist.
class TServiciosPruebaGestor : public TServiciosPrueba {
public:
    explicit TServiciosPruebaGestor(TFrmGestion &gestion);
    ~TServiciosPruebaGestor() override;

    bool Disponible(TServicioPrueba servicio) const override;
    // The driver register: its picker in entry mode, and the driver dialog on an entry.
    bool InscribirPilotos(TPrueba &prueba) override;
    int ElegirPiloto(TPrueba &prueba) override;
    bool EditarPiloto(int pilotoId) override;
    bool DialogoInscripcion(TPrueba &prueba, TInscripcion &inscripcion, bool formatoQ,
                            bool &cambioTransponder) override;
    void GrabarPilotoInscripcion(const TInscripcion &inscripcion) override;
    void VerInscripcion(TInscripcion &inscripcion) override;
    // The result dialog on a run's result.
    bool EditarResultado(TResultadoCarrera &resultado) override;
    bool OpcionesVueltaRapida(int &vueltas, int &metodo, int &consecutivas) override;
    int VerPuntuaciones(int idPuntuacion) override;

    // The report window of the manager's checks; the entry validation report (it opens with the race's title)
    // offers the box that hides empty reports.
    void MostrarInforme(const QString &titulo, const std::vector<LineaInforme> &lineas) override;
    // The report's caption and lines as that window shows them.
    static void LlenarInforme(TFrmConflictos &informe, const QString &titulo, const std::vector<LineaInforme> &lineas);
    void AbrirCampeonato(TPrueba &prueba) override;
    void ActualizarCampeonato(const TPrueba &prueba) override;
    void ActualizarEvento(const TPrueba &prueba) override;
    void Imprimir(ResultadosPrueba &resultados, QWidget *ventana) override;
    QString LogoImpresion() const override;
    bool VerVueltas(int carreraId, const QString &fichero, const QString &titulo) override;
    void AbrirPaginaTemporal(const QString &fichero) override;
    void AgregarReciente(const TPrueba &prueba) override;
    // Spoken by the speech settings' window, queued behind what it is saying.
    void LlamarRecogecoches(const QString &nombres) override;
    bool CheckPipe() override;
    bool KolvarEnMarcha() override;
    bool PipeConectado() override;
    bool ConectarPipe(int esperaMs) override;
    void ConectarPipeMasTarde(int esperaMs) override;
    bool EnviarPipe(const QString &orden) override;
    void BloquearDeteccion(bool bloquear) override;
    TOpcionesKolvar OpcionesKolvar() const override;

private:
    TFrmGestion &gestion_;
    TSalidaGestor salida_;
    // The driver's side of the last entry confirmed in the dialog, written by GrabarPilotoInscripcion.
    int inscripcionPendiente_ = 0;
    std::unique_ptr<PilotoDeInscripcion> pilotoPendiente_;
};

// "I&mportar...": the driver register's CSV import through the import wizard, without a race.
class TImportadorGestor : public TImportadorPilotos {
public:
    explicit TImportadorGestor(TFrmGestion &gestion) : gestion_(gestion) {}
    bool Disponible() const override;
    void Importar(const QString &fichero) override;

private:
    TFrmGestion &gestion_;
};

}  // namespace manager
