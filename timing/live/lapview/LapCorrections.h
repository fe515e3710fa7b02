#pragma once

// Hand corrections of the lap grid: split, join, delete, exclude or include a lap.

#include "LapGrid.h"

#include <QSqlDatabase>

namespace platform { class SqlWriteQueue; }

namespace timing {

// The stored laps of a run (VUELTA), kept in step with a correction outside practice.
class LapRowStore {
public:
    virtual ~LapRowStore() = default;
    virtual void Actualizar(const TVueltaCorredor &vuelta, int idCarrera) = 0;
    virtual void Insertar(const TVueltaCorredor &vuelta, int idCarrera) = 0;
    // Deletes the row and renumbers the car's following rows; with `sumarASiguiente` the next row's lap time
    // takes the deleted time, in the same transaction.
    virtual void Borrar(const TVueltaCorredor &vuelta, int idCarrera, bool sumarASiguiente) = 0;
};

// The rows are kept in step after the writes of the race that still wait in the queue (`escrituras`): a correction
// renumbers rows that a waiting lap would otherwise land among later.
class SqlLapRowStore : public LapRowStore {
public:
    explicit SqlLapRowStore(QSqlDatabase db, platform::SqlWriteQueue *escrituras = nullptr)
        : db_(std::move(db)), escrituras_(escrituras) {}
    void Actualizar(const TVueltaCorredor &v, int id) override
    {
        Vaciar();
        v.ActualizarBD(db_, id);
    }
    void Insertar(const TVueltaCorredor &v, int id) override
    {
        Vaciar();
        v.InsertarBD(db_, id);
    }
    void Borrar(const TVueltaCorredor &v, int id, bool sumar) override
    {
        Vaciar();
        v.BorrarBD(db_, id, sumar);
    }

private:
    void Vaciar();

    QSqlDatabase db_;
    platform::SqlWriteQueue *escrituras_;
};

// What the corrections use of the race window. Do-nothing defaults.
class LapCorrectionHost {
public:
    virtual ~LapCorrectionHost() = default;
    virtual bool Practica() const { return true; }
    virtual int IdCarrera() const { return 0; }
    // Where the stored laps are kept in step; none: nothing is stored.
    virtual LapRowStore *Almacen() { return nullptr; }
    virtual void Log(TCoche * /*coche*/, const QString & /*texto*/, int /*nivel*/) {}
    virtual void CalcularVueltasRapidas(TCoche & /*coche*/) {}
    virtual void ActualizarClasificacion() {}
    virtual void ResultadosCambiados() {}
    virtual void RefrescarGrafica() {}
    // The Yes/No question before a delete.
    virtual bool Confirmar(const QString & /*texto*/) { return true; }
};

// Which items of the grid's menu are enabled for the selected lap.
struct MenuCorrecciones {
    bool doblar = false;
    bool desdoblar = false;
    bool eliminar = false;
    bool descalificar = false;
    bool descalificada = false;
};

class LapCorrections {
public:
    LapCorrections(LapGridModel &rejilla, TListaVueltas &vueltas, LapCorrectionHost &host)
        : rejilla_(rejilla), vueltas_(vueltas), host_(host) {}

    MenuCorrecciones Menu(const TVueltaCorredor *seleccion) const;
    void Doblar(TVueltaCorredor *vuelta);
    void Desdoblar(TVueltaCorredor *vuelta);
    void Eliminar(TVueltaCorredor *vuelta);
    void Descalificar(TVueltaCorredor *vuelta);

private:
    void Unir(TVueltaCorredor *inicio);
    void RecalcularMejorDeColumna(TCoche &coche);
    LapRowStore *Almacen(const TCoche &coche);

    LapGridModel &rejilla_;
    TListaVueltas &vueltas_;
    LapCorrectionHost &host_;
};

}  // namespace timing
