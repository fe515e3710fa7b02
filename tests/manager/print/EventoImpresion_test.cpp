// The run sheets of an event schedule, printed from the event window.
#include "ImpresionTestSupport.h"
#include "ResultadosPrueba.h"
#include "uDatosUtil.h"
#include "ServiciosEvento.h"
#include "uImprimeManga.h"
#include "uFrmEvento.h"

#include <QRegularExpression>
#include <QTreeWidget>

namespace {

// Prints the selected runs of an event schedule to PDF and checks the text read back. The event
// window gets its services from ServiciosEventoPdf: race results come from a list the test fills
// beforehand, and finished print jobs go to the fixture's PDF output instead of a preview. The
// test stores two runs, registers their race, builds the event, selects rows and prints once per
// slot mode.
class VentanasEventoPdf : public manager::TVentanasPrueba {
public:
    manager::ResultadosPrueba *AbrirPrueba(int pruebaId) override
    {
        for (auto &v : ventanas)
            if (v->Prueba().prueba_id == pruebaId)
                return v.get();
        // A race that was not put in the list gives null; nothing is loaded on demand.
        return nullptr;
    }
    std::vector<std::unique_ptr<manager::ResultadosPrueba>> ventanas;
};

class ServiciosEventoPdf : public manager::TServiciosEvento {
public:
    explicit ServiciosEventoPdf(testsupport::SalidaPdf &salida) : salida_(salida) {}
    manager::TVentanasPrueba *VentanasPrueba() override { return &ventanas; }
    manager::TEntornoListados EntornoListados(QWidget *padre) override
    {
        manager::TEntornoListados e;
        e.Cabecera1 = QStringLiteral("Kolvar Manager 1.0");
        e.Salidas = &salida_;
        e.Padre = padre;
        return e;
    }
    VentanasEventoPdf ventanas;

private:
    // Held by reference, so the output must outlive this object; the fixture member does outlive
    // the test's local.
    testsupport::SalidaPdf &salida_;
};

class EventoImpresion : public testsupport::ImpresionTest {};

TEST_F(EventoImpresion, TheSelectedRunsPrintInScheduleOrderNumberedByPlace)
{
    auto prueba = OpenDeTouring();
    for (int g = 1; g <= 2; ++g)
        platform::SqlExec(db(),
                          QStringLiteral("INSERT INTO CARRERA (prueba_id, tipo_carrera, grupo, numero_carrera, descripcion, "
                                         "duracion, tipo_duracion) VALUES (:p, 0, :g, 1, :d, 300, 0)"),
                          {{QStringLiteral(":p"), prueba->prueba_id},
                           {QStringLiteral(":g"), g},
                           {QStringLiteral(":d"), QStringLiteral("Manga %1").arg(manager::LetraManga(g))}});
    ServiciosEventoPdf servicios(salida);
    // Must be registered before printing, since AbrirPrueba finds only what is in this list.
    servicios.ventanas.ventanas.push_back(std::make_unique<manager::ResultadosPrueba>(*datos, prueba->prueba_id));
    servicios.ventanas.ventanas.back()->Recargar();

    // Declared after the services it points to, so it is destroyed before them.
    manager::TFrmEvento v(*datos, &servicios);
    v.NuevoEvento(QStringLiteral("Gran Día"), QDate(2024, 3, 2));
    v.AgregarPruebasTexto(QString::number(prueba->prueba_id));
    EXPECT_FALSE(v.ImprimirCarreras()) << "nothing selected";
    // Rows: day, Manga, Serie # 1, heat A (#1), heat B (#2): a dropped race keeps its stored order. Both runs and a
    // heading selected.
    for (int fila : {2, 3, 4})
        v.LVRaces->topLevelItem(fila)->setSelected(true);
    for (const bool slot : {false, true}) {
        manager::ModoSlotActivo = slot;
        ASSERT_TRUE(v.ImprimirCarreras());
        // Holds the last job only, so each pass checks its own PDF; joining the pages lets
        // positions be compared across sheets.
        const QString texto = salida.Paginas().join(QString());
        const int a = texto.indexOf(QRegularExpression(QStringLiteral("RACE #1\\s+- \\[Touring\\]: Open - Manga A")));
        const int b = texto.indexOf(QRegularExpression(QStringLiteral("RACE #2\\s+- \\[Touring\\]: Open - Manga B")));
        EXPECT_GE(a, 0) << texto.toStdString();
        EXPECT_GT(b, a) << "schedule order";
        EXPECT_TRUE(texto.contains(QStringLiteral("Gran Día")));
        EXPECT_TRUE(texto.contains(slot ? QStringLiteral("Pista") : QStringLiteral("Transponder")));
        // Heat A took Piloto 01 and 02, so heat B has 03 to 05 at places 1 to 3: n = 1 looks for
        // "1 Piloto 03".
        for (int n = 1; n <= 3; ++n)
            EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("\\n\\s*%1\\s+Piloto 0%2").arg(n).arg(n + 2))))
                << "numbered by place in the heat";
        EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("\\n\\s*2\\s+Piloto 02"))));
    }
    // The flag is global and the last pass leaves it true, which would carry over into later
    // tests.
    manager::ModoSlotActivo = false;
}

}  // namespace
