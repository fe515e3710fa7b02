#include "FicheroSerie.h"
#include "PruebaTestSupport.h"
#include "ResultadosPrueba.h"
#include "uFrmPrueba.h"

#include <QAction>
#include <QLabel>
#include <QTreeWidget>

namespace {

// The lap window as the manager gives it: what it was asked to open, and whether it could.
class ServiciosVueltas : public testsupport::ServiciosFalsos {
public:
    ServiciosVueltas() { disponibles.insert(int(manager::TServicioPrueba::VerVueltas)); }
    bool VerVueltas(int carreraId, const QString &fichero, const QString &titulo) override
    {
        pedidos.push_back({carreraId, fichero, titulo});
        return lee;
    }
    struct Pedido {
        int carrera;
        QString fichero, titulo;
    };
    std::vector<Pedido> pedidos;
    bool lee = true;
};

class VerResumenTest : public testsupport::PruebaVentana {};

// "Ver resumen" acts on a selected run: the lap file beside its race file, the run's id and a caption of the race
// and run; a file that cannot be read says so.
TEST_F(VerResumenTest, ARunOpensItsLapFileInTheLapWindow)
{
    testsupport::ScriptedPrompt mensajes;
    auto prueba = Carrera(QStringLiteral("Open"));
    auto entradas = Entradas(prueba->prueba_id, 2);
    for (auto *e : entradas) {
        e->SetManga(1, 1);
        e->Grabar(db());
    }
    ServiciosVueltas vueltas;
    manager::TFrmPrueba v(*datos, prueba->prueba_id, &vueltas);
    v.ActualizarEstadoComandos();
    EXPECT_FALSE(v.BtnVerResumen->isEnabled()) << "no run selected";

    const auto items = v.TVCarreras->findItems(QStringLiteral("Serie 2"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(items.isEmpty());
    v.TVCarreras->setCurrentItem(items.first());
    ASSERT_TRUE(v.BtnVerResumen->isEnabled());
    v.BtnVerResumen->trigger();
    ASSERT_EQ(vueltas.pedidos.size(), 1u);
    const manager::TSerie *serie = v.Resultados().BuscarSerie(0, 1, 2);
    ASSERT_TRUE(serie);
    QString rcf = manager::NombreFicheroSerie(v.Resultados(), v.RutaCarpetaPrueba(false), *serie);
    EXPECT_TRUE(rcf.endsWith(QLatin1String(".rcf")));
    EXPECT_EQ(vueltas.pedidos[0].fichero, rcf.chopped(3) + QStringLiteral("dat"));
    EXPECT_EQ(vueltas.pedidos[0].carrera, serie->carrera_id);
    EXPECT_EQ(vueltas.pedidos[0].titulo, QStringLiteral("Open ") + v.PanelTituloManga->text());
    EXPECT_TRUE(mensajes.shown.isEmpty());

    vueltas.lee = false;
    v.BtnVerResumen->trigger();
    ASSERT_EQ(mensajes.shown.size(), 1);
    EXPECT_EQ(mensajes.shown[0].text, QStringLiteral("Error cargando fichero de datos"));

    // Without the lap window the button stays off.
    manager::TFrmPrueba sin(*datos, prueba->prueba_id, &servicios);
    const auto otro = sin.TVCarreras->findItems(QStringLiteral("Serie 2"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(otro.isEmpty());
    sin.TVCarreras->setCurrentItem(otro.first());
    EXPECT_FALSE(sin.BtnVerResumen->isEnabled());
}

}  // namespace
