/*
 * Provides the fixture for tests of the settings model: the model with its own values and counter
 * state, an ini file in a temporary folder, and one recording object that plays the four services
 * the model calls. A test loads a text with cargar or changes the model, then looks at what the
 * services recorded, at the file through leer, or at the captured log. Date and number of screens
 * are fixed, so results do not depend on the machine.
 */
#pragma once

#include "IniFile.h"
#include "KolvarTest.h"
#include "SettingsFile.h"
#include "TempDir.h"
#include "uAjustes.h"
#include "uKolvar.h"

#include <memory>

namespace testsupport {

// Remembers what the settings asked of the race window, the monitor, the speaker and the devices.
class ServiciosGrabados : public timing::IVentanaCarreraAjustes,
                          public timing::IMonitorAjustes,
                          public timing::IVozAjustes,
                          public timing::IDispositivosAjustes {
public:
    void MostrarDuracion(double dias) override { duracion = dias; }
    void CasillasCarrera(bool contar, bool completar) override
    {
        contarPrimera = contar;
        completarTodas = completar;
    }
    void AplicarTiemposCarrera(const QString &terminar, const QString &minimo) override
    {
        // Replaces the pair, so the last call counts, whereas the language codes below are
        // collected in call order.
        tiempos = {terminar, minimo};
    }
    void SeleccionarCircuito(int id) override { circuito = id; }
    // An answer to the model rather than a record: a test sets delGestor beforehand, as it does
    // monitorVisible.
    bool CarreraDelGestor() const override { return delGestor; }
    void CambiarIdioma(const QString &codigo) override { idiomas << codigo; }
    std::optional<int> PantallaVisible() const override { return monitorVisible; }
    void AplicarVoz(const QString &locutor, int volumen, int velocidad) override
    {
        voz = QStringLiteral("%1/%2/%3").arg(locutor).arg(volumen).arg(velocidad);
    }
    void ConfigurarSlot(bool activar) override { slotSG = activar; }
    void CargarPinesSlot(const platform::IniFile &ini) override
    {
        pinesLeidos = ini.readString(QStringLiteral("SLOT"), QStringLiteral("Pin2"));
    }
    void GuardarPinesSlot(platform::IniFile &ini) override
    {
        // Writes back what was read from the same key, so a value that survives load and save
        // proves that both calls were made.
        ini.writeString(QStringLiteral("SLOT"), QStringLiteral("Pin2"), pinesLeidos);
    }

    // The values of -1 here and in circuito mean that the call has not come yet.
    double duracion = -1;
    bool contarPrimera = true, completarTodas = true, delGestor = false, slotSG = false;
    QStringList tiempos, idiomas;
    int circuito = -1;
    std::optional<int> monitorVisible;
    QString voz, pinesLeidos;
};

// A settings model over its own values and lap-counter state, a temporary kolvar.ini, and captured log lines.
class AjustesTest : public ::testing::Test {
protected:
    AjustesTest()
    {
        // Global state, as is FicheroIni below. Both are set for each test, so nothing left by an
        // earlier one matters.
        timing::EnArranque = false;
        modelo.setRegistro([this](const QString &t, int nivel) { log << QStringLiteral("%1|%2").arg(nivel).arg(t); });
        timing::ServiciosAjustes s;
        s.ventana = &servicios;
        s.monitor = &servicios;
        s.voz = &servicios;
        s.dispositivos = &servicios;
        s.hoy = [] { return QDate(2024, 3, 15); };
        s.numeroPantallas = [] { return 1; };
        modelo.setServicios(s);
        // Just the path; cargar writes a file of the same name, so the two have to agree.
        ini = dir.file(QStringLiteral("kolvar.ini"));
        timing::FicheroIni = ini;
    }

    // Writes kolvar.ini with the given lines (CR LF added) and loads it.
    bool cargar(const QByteArray &contenido)
    {
        dir.write(QStringLiteral("kolvar.ini"), contenido);
        return modelo.Cargar(ini);
    }
    QString leer(const QString &seccion, const QString &clave, const QString &defecto = QStringLiteral("<none>"))
    {
        // Opens the file anew on each call and so sees what was saved, not what the model holds in
        // memory. The default text tells a missing key from an empty value.
        return platform::IniFile(ini).readString(seccion, clave, defecto);
    }
    QStringList lineasLog(int nivel) const { return log.filter(QStringLiteral("%1|").arg(nivel)); }

    TempDir dir;
    QString ini;
    std::unique_ptr<timing::TAjustes> valores = std::make_unique<timing::TAjustes>();
    timing::TEstadoContadores estado;
    timing::SettingsFile fichero;
    // Takes the file, the values and the state declared above it, so these have to stay before it
    // in the class.
    timing::TModeloAjustes modelo{fichero, *valores, estado};
    ServiciosGrabados servicios;
    QStringList log;
};

}  // namespace testsupport
