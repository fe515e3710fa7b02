#pragma once

// An options window over fresh settings and a temporary kolvar.ini; the derived fixture plugs what it needs into
// the model and then loads the file (Cargar).

#include "KolvarTest.h"
#include "TempDir.h"
#include "uKolvar.h"
#include "uOpciones.h"

#include <memory>

namespace opcionestest {

class VentanaOpcionesTest : public ::testing::Test {
protected:
    VentanaOpcionesTest()
    {
        timing::EnArranque = false;
        timing::Ajustes = timing::TAjustes{};
        timing::EstadoContadores = timing::TEstadoContadores{};
        ini = dir.write(QStringLiteral("kolvar.ini"), "[CARRERA]\r\nDuracion=900\r\n");
        timing::FicheroIni = ini;
        ventana = std::make_unique<timing::TFrmOpciones>();
        ventana->Modelo().setRegistro([](const QString &, int) {});
    }
    void Cargar() { ventana->CargarConfiguracion(ini); }

    // A control of the window by its name.
    template <typename W = QWidget>
    W *control(const char *nombre) const
    {
        W *w = ventana->findChild<W *>(QString::fromLatin1(nombre));
        EXPECT_NE(w, nullptr) << nombre;
        return w;
    }

    testsupport::TempDir dir;
    QString ini;
    std::unique_ptr<timing::TFrmOpciones> ventana;
};

}  // namespace opcionestest
