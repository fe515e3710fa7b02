#pragma once

// Helpers of the race data tests: time units, a captured event log and a recording drivers directory.

#include "RaceDataServices.h"
#include "uCoche.h"
#include "uLVLog.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace racedatatest {

// Seconds (or milliseconds) as the day fractions the race data counts in.
inline double S(double segundos) { return segundos / 86400.0; }
inline double Ms(double ms) { return ms / 86400000.0; }

// The event log window installed as FrmLOG for the life of the object.
class LogCapture {
public:
    LogCapture() : frm_(std::make_unique<timing::TFrmLOG>())
    {
        timing::FrmLOG = frm_.get();
        inicio_ = frm_->Eventos().size();  // past the header lines
    }
    ~LogCapture() { timing::FrmLOG = nullptr; }

    QList<timing::TLogItem> Eventos() const { return frm_->Eventos().mid(inicio_); }
    // The logged texts, of one level or of all (0).
    QStringList Textos(int nivel = 0) const
    {
        QStringList textos;
        for (const timing::TLogItem &e : Eventos())
            if (nivel == 0 || e.Nivel == nivel)
                textos << e.Texto;
        return textos;
    }

private:
    std::unique_ptr<timing::TFrmLOG> frm_;
    qsizetype inicio_ = 0;
};

// A drivers directory that records what the race-file reader asks and answers from a small table.
class RecordingDirectory : public timing::DriverDirectory {
public:
    struct Piloto {
        int id;
        QString nombre;
        QString transponder;
    };
    QList<Piloto> pilotos;
    QStringList llamadas;
    int siguienteId = 100;

    void CargarPiloto(timing::TCoche &coche, int idPiloto) override
    {
        llamadas << QStringLiteral("CargarPiloto %1").arg(idPiloto);
        coche.IdPiloto = 0;
        for (const Piloto &p : pilotos)
            if (p.id == idPiloto) {
                coche.IdPiloto = p.id;
                coche.SetNombre(p.nombre);
            }
    }
    void CargarPilotoInscripcion(timing::TCoche &coche, int idInscripcion) override
    {
        llamadas << QStringLiteral("CargarPilotoInscripcion %1").arg(idInscripcion);
        coche.IdInscripcion = idInscripcion;
        coche.IdPiloto = idInscripcion + 1000;
    }
    void BuscarPilotoTransponder(timing::TListaCoches &, timing::TCoche &coche, const QString &tx) override
    {
        llamadas << QStringLiteral("BuscarPilotoTransponder %1").arg(tx);
        for (const Piloto &p : pilotos)
            if (p.transponder == tx) {
                coche.IdPiloto = p.id;
                coche.SetNombre(p.nombre);
            }
    }
    void GuardarPiloto(timing::TCoche &coche) override
    {
        llamadas << QStringLiteral("GuardarPiloto %1").arg(coche.Nombre);
        coche.IdPiloto = siguienteId++;
    }
};

// A car with a race number and a name, owned by the caller.
inline std::unique_ptr<timing::TCoche> Coche(int dorsal, const QString &nombre = QStringLiteral("Piloto"))
{
    auto c = std::make_unique<timing::TCoche>();
    c->Dorsal = dorsal;
    c->SetNombre(nombre);
    return c;
}

// The source tree, as the build gives it to every test program.
inline QString CarpetaFuentes() { return QStringLiteral(KOLVAR_SOURCE_DIR); }

// A file of the test fixtures folder.
inline QString Fixture(const QString &nombre)
{
    return QDir(CarpetaFuentes()).filePath(QStringLiteral("tests/timing/data/fixtures/") + nombre);
}

}  // namespace racedatatest
