/*
 * Reads the racing classes from the database, offers them to combo boxes by id, and keeps their
 * best times in memory. Two sets of times live side by side: the best laps per class, with one
 * overall best above them, and the fastest lap of the session per class. Each set has its own
 * reset, which leaves the other set alone. The entry with id 0 stands in the same list as the
 * loaded rows, so a car without a class is found and timed through the same calls as the others.
 */
#include "uClases.h"

#include "Exception.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "uFormatW.h"

#include <QComboBox>

#include <algorithm>
#include <climits>
#include <cmath>

namespace timing {

// Holds the "no class" entry from construction on, so a lookup of id 0 works even before Cargar.
TClases Clases;

QString TextoNoRegistrada()
{
    return platform::Translate("No registrada");
}

QString TextoClase()
{
    return platform::Translate("Clase");
}

QString MarcadorClase()
{
    return QStringLiteral("{{class}}");
}

TClases::TClases()
{
    Limpiar();
}

void TClases::Limpiar()
{
    items_.clear();
    auto sinClase = std::make_unique<TClase>();
    sinClase->orden = INT_MAX;
    items_.push_back(std::move(sinClase));
}

void TClases::Escribir(const QString &text, int level) const
{
    if (Log)
        Log(text, level);
}

void TClases::Cargar(const QSqlDatabase &db)
{
    // Done outside the try block: a query that fails at once still leaves the "no class" entry in
    // the list.
    Limpiar();
    try {
        platform::SqlQuery q(db, QStringLiteral("SELECT * FROM CLASE"));
        q.Exec();
        while (q.Next()) {
            auto clase = std::make_unique<TClase>();
            clase->clase_id = q.Value(QStringLiteral("clase_id")).toInt();
            clase->nombre = manager::TrimW(q.Value(QStringLiteral("nombre")).toString());
            clase->orden = q.Value(QStringLiteral("orden")).toInt();
            const QVariant voz = q.Value(QStringLiteral("voz"));
            if (!voz.isNull())
                clase->voz = manager::TrimW(voz.toString());
            // Added once all its fields are read, so an exception halfway through a row leaves no
            // half-filled class.
            items_.push_back(std::move(clase));
        }
    } catch (const std::exception &e) {
        Escribir(manager::FormatW(platform::Translate("Error loading classes definition. %s"),
                                  {platform::ExceptionText(e)}),
                 4);
    }
}

// The first match wins, so item 0 answers for id 0 even if a row of the table has that id too.
TClase *TClases::BuscarClase(int claseId) const
{
    for (const auto &c : items_)
        if (c->clase_id == claseId)
            return c.get();
    return nullptr;
}

QString TClases::NombreClase(int claseId) const
{
    if (claseId <= 0)
        return {};
    const TClase *c = BuscarClase(claseId);
    return c ? c->nombre : QString();
}

void TClases::LlenarCombo(QComboBox *combo) const
{
    combo->clear();
    // The id travels as item data: SeleccionarClase searches by it and ClaseSeleccionada reads it
    // back.
    for (const auto &c : items_)
        combo->addItem(c->nombre, c->clase_id);
}

void TClases::SeleccionarClase(QComboBox *combo, int claseId) const
{
    // An id the combo lacks gives index -1, which clears the selection instead of leaving the
    // previous class shown.
    combo->setCurrentIndex(combo->findData(claseId));
}

int TClases::ClaseSeleccionada(const QComboBox *combo) const
{
    // Without this test an empty selection would read as 0, the id of "no class", since an invalid
    // variant converts to 0.
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

void TClases::SeleccionarClaseGuardada(QComboBox *combo, int claseId) const
{
    SeleccionarClase(combo, std::max(claseId, 0));
}

int TClases::ClaseLeida(const QComboBox *combo, int guardada) const
{
    const int elegida = ClaseSeleccionada(combo);  // -1: nothing selected
    // With 5 stored, choosing the empty entry gives 0. With -1 stored, the same entry gives -1
    // back, and a stored 7 that the list lacks selects nothing and stays 7.
    if (elegida > 0 || (elegida == 0 && guardada > 0))
        return elegida;
    return guardada;
}

void TClases::ReiniciarMejoresTiempos()
{
    MejorTiempo = 0;
    NombreMejorTiempo.clear();
    for (auto &c : items_) {
        c->MejorTiempo = 0;
        c->NombreMejorTiempo.clear();
    }
}

void TClases::ActualizarMejorTiempo(TClase *clase, double tiempoCoche, int claseIdCoche, const QString &nombreCoche)
{
    if (!clase)
        return;
    // A tie keeps the earlier holder. A time that doesn't beat its class ends here and isn't
    // compared with the overall best.
    if (clase->MejorTiempo != 0 && clase->MejorTiempo <= tiempoCoche)
        return;
    clase->MejorTiempo = tiempoCoche;
    clase->NombreMejorTiempo = nombreCoche;
    // A car without a class may hold the "no class" best, never the overall one.
    if (claseIdCoche != 0 && (MejorTiempo == 0 || MejorTiempo > tiempoCoche)) {
        MejorTiempo = tiempoCoche;
        NombreMejorTiempo = nombreCoche;
    }
}

void TClases::ReiniciarVueltasRapidasSesion()
{
    for (auto &c : items_) {
        c->VueltaRapidaSesion = 0;
        c->PilotoVueltaRapidaSesion = 0;
    }
}

void TClases::QuitarVueltaRapidaCoche(int claseIdCoche, int idPiloto)
{
    TClase *clase = BuscarClase(claseIdCoche);
    // Another driver's lap stays. After clearing, the class has no fastest lap: the next best one
    // isn't searched for here.
    if (clase && clase->PilotoVueltaRapidaSesion == idPiloto) {
        clase->VueltaRapidaSesion = 0;
        clase->PilotoVueltaRapidaSesion = 0;
    }
}

QString TClases::TextoTiempo(double days) const
{
    if (FormatoTiempo)
        return FormatoTiempo(days);
    // A day has 86400000 ms. Rounding keeps a fraction just below a whole millisecond from losing
    // it. 83456 ms gives 01:23.456; hours aren't split off, so 3725000 ms gives 62:05.000.
    const qint64 ms = std::llround(days * 86400000.0);
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

void TClases::InformeVueltasRapidas(const QString &titulo) const
{
    constexpr int debug = 6;
    const QString stars(34, QLatin1Char('*'));
    const QString dashes(50, QLatin1Char('-'));
    Escribir(stars, debug);
    Escribir(manager::FormatW(QStringLiteral("*     %s"), {titulo}), debug);
    Escribir(stars, debug);
    Escribir(manager::FormatW(QStringLiteral("Vuelta Rápida General: %s (%s)"),
                              {NombreMejorTiempo, TextoTiempo(MejorTiempo)}),
             debug);
    Escribir(dashes, debug);
    Escribir(manager::FormatW(QStringLiteral("%-20.20s|%-4.4s|%.6s|%-10.10s|%.6s"),
                              {QStringLiteral("Clase"), QStringLiteral("Id"), QStringLiteral("Best time"),
                               QStringLiteral("Car S.B.T."), QStringLiteral("S.B.T")}),
             debug);
    Escribir(dashes, debug);
    for (const auto &c : items_) {
        // Exact comparison of doubles works here because ActualizarMejorTiempo copies the same
        // value into the class and the overall best.
        const QString nombre = c->MejorTiempo == MejorTiempo ? QStringLiteral("(*) ") + c->nombre : c->nombre;
        Escribir(manager::FormatW(QStringLiteral("%-20.20s|%.4d|%6s|%.10d|%6s"),
                                  {nombre, c->clase_id, TextoTiempo(c->MejorTiempo), c->PilotoVueltaRapidaSesion,
                                   TextoTiempo(c->VueltaRapidaSesion)}),
                 debug);
    }
    Escribir(dashes, debug);
}

}  // namespace timing
