/*
 * Checks how the circuit page shows a circuit, switches to another and clears its records, against
 * a database built for each test. Circuits are inserted as rows, then chosen either directly
 * through the window or through the list dialog. A recording service stands in for the race window
 * and the replay, and its log shows which calls the page made and in what order. The current
 * circuit id and the data folder are globals, so the fixture sets them up and puts them back
 * around each test.
 */
#include "../data/RaceDataDatabase.h"
#include "CircuitFixtures.h"
#include "VentanaOpcionesTest.h"

#include "IniFile.h"
#include "ModalAnswer.h"
#include "PaginaCircuito.h"
#include "RaceSettings.h"
#include "ScriptedPrompt.h"
#include "uCircuito.h"

#include <QLabel>
#include <QTableWidget>

using namespace timing;
using platform::Button;

namespace {

// What the page drove in the race window, the laps window and the replay.
struct ServicioAnotado : IServicioCircuito {
    // The calls are kept in the order they arrive, so comparing the whole list catches a missing,
    // extra or misplaced call. Tests empty it after their preparation to look at a single action.
    QStringList hechos;
    void MostrarPista(const QImage &i) override { hechos << QStringLiteral("pista %1").arg(i.isNull() ? "no" : "si"); }
    void AsignarLongitudPista(double m) override { hechos << QStringLiteral("longitud %1").arg(m); }
    void AsignarTiempoMinimo(double s) override { hechos << QStringLiteral("minimo %1").arg(s); }
    void GuardarRecordCircuito() override { hechos << QStringLiteral("guardar record"); }
    void LimpiarRecordsCircuito() override { hechos << QStringLiteral("limpiar records"); }
    void RecargarCircuito() override { hechos << QStringLiteral("recargar"); }
    void HabilitarSimulador(bool on) override { hechos << QStringLiteral("simulador %1").arg(on); }
    // Only the file name is kept, as the folder is a temporary one that differs between runs.
    void CargarTrazadoSimulador(const QString &f) override { hechos << QStringLiteral("kts ") + QFileInfo(f).fileName(); }
    void CargarImagenPista(const QImage &) override { hechos << QStringLiteral("imagen replay"); }
};

class PaginaCircuitoTest : public opcionestest::VentanaOpcionesTest {
protected:
    // The data folder is saved in the initializer list, before the body points the global at the
    // test's own folder.
    PaginaCircuitoTest() : carpetaAntes_(CarpetaDatos)
    {
        IdCircuitoActual = 0;
        CarpetaDatos = db_.dir().path();
        // The page asks for the connection through this function, which hands it the test database
        // in place of the program's own.
        pagina().BaseDatos = [this] { return db_.db(); };
        pagina().AsignarServicio(&servicio_);
    }
    ~PaginaCircuitoTest() override
    {
        IdCircuitoActual = 0;
        CarpetaDatos = carpetaAntes_;
    }
    TPaginaCircuito &pagina() const { return ventana->PaginaCircuito(); }
    int Insertar(const QString &nombre, double longitud, qint64 minimoMs, const QString &fichero = {})
    {
        TCircuito c(db_.db(), CarpetaDatos);
        c.Nombre = nombre;
        c.Autor = QStringLiteral("Ana");
        c.Longitud = longitud;
        // The minimum lap is stored as a fraction of a day: 86400000 ms make one day, so 5000 ms
        // is read back as 5 seconds.
        c.MinTiempoVuelta = double(minimoMs) / 86400000.0;
        c.FicheroOrigen = fichero;
        c.Guardar();
        return c.id;
    }

    QString carpetaAntes_;
    racedatatest::SchemaDatabase db_;
    testsupport::TempDir origen_;
    ServicioAnotado servicio_;
};

// Before a circuit is chosen its minimum lap reads as every race time does, with a point before the tenths.
TEST_F(PaginaCircuitoTest, NoCircuitShowsAMinimumLapOfNoTime)
{
    EXPECT_EQ(pagina().lMinVueltaCircuito->text(), QStringLiteral("0:00.0"));
}

TEST_F(PaginaCircuitoTest, SelectingShowsTheCircuitOnceAndSavesItsId)
{
    const int id = Insertar(QStringLiteral("Oval"), 32.5, 83450,
                            circuittest::SimulatorFile(origen_, QStringLiteral("oval.kts"), QStringLiteral("oval.bmp")));
    ventana->SeleccionarCircuito(id);
    EXPECT_EQ(IdCircuitoActual, id);
    EXPECT_EQ(Ajustes.Carrera.CircuitoId.valor, id);
    EXPECT_EQ(pagina().lCircuitoId->text(), QStringLiteral("#%1").arg(id));
    EXPECT_EQ(pagina().lNombreCircuito->text(), QStringLiteral("Oval"));
    EXPECT_EQ(pagina().lLongitudCircuito->text(), QStringLiteral("32.50"));
    // 83450 ms is 1 min 23.450 s. Rounding to tenths could give 1:23.5, so the value tells cutting
    // from rounding.
    EXPECT_EQ(pagina().lMinVueltaCircuito->text(), QStringLiteral("1:23.4")) << "tenths cut, not rounded";
    EXPECT_FALSE(pagina().lFechaCircuito->text().isEmpty());
    EXPECT_FALSE(pagina().Imagen().isNull());
    // Selecting by id hands over only the picture and the length. The minimum time, the replay and
    // the reload belong to a change made through the list.
    EXPECT_EQ(servicio_.hechos, (QStringList{"pista si", "longitud 32.5"}));

    servicio_.hechos.clear();
    // The row is changed behind the page's back, so a needless reload would show the new name.
    db_.Exec(QStringLiteral("UPDATE CIRCUITO SET nombre='Changed'"));
    ventana->SeleccionarCircuito(id);
    EXPECT_TRUE(servicio_.hechos.isEmpty()) << "the current circuit chosen again is not reloaded";
    EXPECT_EQ(pagina().lNombreCircuito->text(), QStringLiteral("Oval"));

    db_.Exec(QStringLiteral("UPDATE CIRCUITO SET fecha=0"));
    // Choosing 0 clears the page and leaves no current circuit, so the next selection of the same
    // id does read the row again, now with its date of 0.
    ventana->SeleccionarCircuito(0);
    EXPECT_EQ(pagina().lNombreCircuito->text(), QStringLiteral("-"));
    EXPECT_TRUE(pagina().lFechaCircuito->text().isEmpty());
    EXPECT_EQ(servicio_.hechos, QStringList{"pista no"});
    ventana->SeleccionarCircuito(id);
    EXPECT_TRUE(pagina().lFechaCircuito->text().isEmpty()) << "a date of 0 shows nothing";

    ventana->GuardarConfiguracion(ini);
    EXPECT_EQ(platform::IniFile(ini).readInteger(QStringLiteral("CONFIGURACION"), QStringLiteral("CircuitoId"), 0), id);
}

TEST_F(PaginaCircuitoTest, ChangingTheCircuitThroughTheList)
{
    const int oval = Insertar(QStringLiteral("Oval"), 30, 5000,
                              circuittest::SimulatorFile(origen_, QStringLiteral("oval.kts"), QStringLiteral("oval.bmp")));
    const int diseno = Insertar(QStringLiteral("Diseño"), 40, 7200,
                                circuittest::DesignFile(origen_, QStringLiteral("d.rcp")));
    ventana->SeleccionarCircuito(diseno);
    servicio_.hechos.clear();

    testsupport::ModalAnswer respuesta;
    // The answer is queued before the click, because the click opens the dialog and the test gets
    // control back only once it has closed.
    respuesta.Then([&](QDialog &d) {
        auto *grid = d.findChild<QTableWidget *>(QStringLiteral("GridCircuitos"));
        EXPECT_EQ(grid->item(grid->currentRow(), 0)->text(), QString::number(diseno)) << "opens on the current one";
        grid->setCurrentCell(0, 0);
        d.findChild<QAbstractButton *>(QStringLiteral("BtnSeleccionar"))->click();
    });
    pagina().BtnCambiarCircutoClick();
    EXPECT_EQ(IdCircuitoActual, oval);
    EXPECT_EQ(pagina().lNombreCircuito->text(), QStringLiteral("Oval"));
    EXPECT_EQ(pagina().lMinVueltaCircuito->text(), QStringLiteral("0:05.0"));
    // The replay is switched on before its track file is loaded, and the reload comes last, when
    // the new circuit is fully in place. The 5000 ms minimum arrives as 5 seconds.
    EXPECT_EQ(servicio_.hechos,
              (QStringList{"minimo 5", "pista si", "longitud 30", "simulador 1", "kts oval.kts", "recargar"}));

    // Choosing the same circuit again does not reload it; a design switches the replay off.
    servicio_.hechos.clear();
    // The setting is turned on first, so that finding it off below shows that choosing the design
    // did it.
    Ajustes.Sondrevo.Enabled = true;
    respuesta.Then([&](QDialog &d) {
        auto *grid = d.findChild<QTableWidget *>(QStringLiteral("GridCircuitos"));
        grid->setCurrentCell(1, 0);
        d.findChild<QAbstractButton *>(QStringLiteral("BtnSeleccionar"))->click();
    });
    pagina().BtnCambiarCircutoClick();
    EXPECT_EQ(IdCircuitoActual, diseno);
    EXPECT_FALSE(Ajustes.Sondrevo.Enabled.valor);
    // A design has no track file for the replay, so a picture is handed over where the simulator
    // circuit sent its kts file.
    EXPECT_EQ(servicio_.hechos,
              (QStringList{"minimo 7.2", "pista si", "longitud 40", "simulador 0", "imagen replay", "recargar"}));
}

TEST_F(PaginaCircuitoTest, ClearingRecordsNamesWhatGoes)
{
    const int id = Insertar(QStringLiteral("Oval"), 30, 5000);
    // Rows 1 and 2 have no prueba_id and count as training sessions; row 3 has one and counts as a
    // race. This gives the "2 sesiones" and "1 carreras" of the question.
    db_.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, prueba_id, circuito_id) VALUES (1, NULL, %1), "
                            "(2, NULL, %1), (3, 9, %1)").arg(id));
    ventana->SeleccionarCircuito(id);
    servicio_.hechos.clear();
    {
        testsupport::ScriptedPrompt no({Button::No});
        pagina().BorrarRecordsClick();
        ASSERT_EQ(no.shown.size(), 1);
        EXPECT_EQ(no.shown[0].text,
                  QStringLiteral("Se van a ELIMINAR TODOS los mejores tiempos registrados. Esta operación no se pude "
                                 "deshacer\nSe borrarán las 2 sesiones de entrenamiento del circuito y sus 1 carreras "
                                 "dejarán de estar asociadas a él.\n¿desea continuar?"));
        EXPECT_EQ(db_.Entero(QStringLiteral("SELECT count(*) FROM CARRERA")), 3);
        EXPECT_TRUE(servicio_.hechos.isEmpty());
    }
    testsupport::ScriptedPrompt si({Button::Yes});
    pagina().BorrarRecordsClick();
    // The training sessions are deleted, while the race stays and only loses its circuit.
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT carrera_id, circuito_id FROM CARRERA")),
              QStringList{QStringLiteral("3|NULL")});
    EXPECT_EQ(servicio_.hechos, (QStringList{"limpiar records", "guardar record", "recargar"}));

    ventana->SeleccionarCircuito(0);
    // No answer is scripted, as no question may be asked here.
    testsupport::ScriptedPrompt nada;
    pagina().BorrarRecordsClick();
    EXPECT_TRUE(nada.shown.isEmpty()) << "without a current circuit there is nothing to clear";
}

}  // namespace
