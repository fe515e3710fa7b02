#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace timing {

class TCarrera;
class TCoche;
class TVueltaCorredor;

// Every passing of every source becomes a lap, a first pass, a finish or nothing: TFrmMain.Vuelta.
class TProcesadorVueltas {
public:
    explicit TProcesadorVueltas(TCarrera &carrera) : c_(carrera) {}

    void Vuelta(const QString &origen, TCoche *coche, const QString &transponder, std::int64_t ms, TCoche *piloto,
                int impactos, int intensidad);

    void CrearCocheNoRegistrado(TCoche *&coche, bool &noRegistrado, const QString &transponder);
    void AsignarTransponderDetectado(TCoche *&coche, const QString &transponder);
    void AsignarTransponder(TCoche &coche, const QString &transponder, bool avisar);
    void IniciarRelojLeMans(double t);
    void CambioLider(TCoche &coche);
    void AgregarCocheCarrera(TCoche *coche);
    void AsignarPistaLibre(TCoche &coche);
    int PrimerNumeroLibre() const;
    // Cars of unknown transponders are numbered from here, apart from the drivers' numbers.
    static constexpr int PrimerNumeroCochesNoRegistrados = 901;
    void MostrarVueltasLider(int vueltas);
    void MostrarCochesEnPista(int n);
    // Practice reset of one car: its laps go and it starts again.
    void ReiniciarCoche(TCoche &coche);
    // Takes a car out of the race (its row, its entry, its laps); the caller frees it.
    void EliminarCoche(TCoche &coche);

private:
    struct Paso;
    int AlarmaInicial(int impactos, int intensidad) const;
    bool Procesar(Paso &p);
    bool Filtrar(Paso &p);
    void QuitarVueltas(TCoche &coche);
    void RecalcularLider();
    void PrimeraPasadaSalida(Paso &p);
    void ReanudarTrasParada(Paso &p);
    void ProcesarPasada(Paso &p);
    void Valida(Paso &p);
    void ComprobarFin(Paso &p);
    void Registrar(Paso &p);
    void Cerrar(Paso &p);
    void Despues(Paso &p);
    void OrdenarListaPendiente();
    // The free numbers of a car that joins: its number (the lowest free lane) and, but with the manager, its race
    // number and start place; for a car of no driver (`noRegistrado`) both numbers are the lowest free from 901.
    void NumerarCocheNuevo(TCoche &coche, bool noRegistrado);

    TCarrera &c_;
    // While a passing runs, a car it adds is sorted into the list by that passing's refresh, or at its end.
    bool enPasada_ = false;
    bool ordenPendiente_ = false;
    std::vector<char> usados_;  // the numbers NumerarCocheNuevo found held
};

}  // namespace timing
