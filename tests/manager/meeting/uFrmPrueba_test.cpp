#include "ModeloCarreraTestSupport.h"
#include "uFrmPrueba.h"

#include <QLabel>
#include <QTreeWidget>

namespace {

using FrmPruebaTest = testsupport::ModeloCarrera;

TEST_F(FrmPruebaTest, OpensTheRaceMeetingItIsGiven)
{
    auto prueba = Prueba(QStringLiteral("Open de invierno"));
    manager::TFrmPrueba ventana(*datos, prueba->prueba_id);
    EXPECT_EQ(ventana.PruebaId(), prueba->prueba_id);
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral("Open de invierno"));
}

TEST_F(FrmPruebaTest, SelectingARunShowsItsResultsAndAnUpdateRefreshesThem)
{
    auto prueba = Prueba(QStringLiteral("Open"));
    auto *a = Inscribir(prueba->prueba_id, Piloto(QStringLiteral("Ana")), 1, 1, 1);
    auto *b = Inscribir(prueba->prueba_id, Piloto(QStringLiteral("Luis")), 1, 1, 2);
    Resultado(a->inscripcion_id, 0, 1, 1, 1, 12);
    manager::TFrmPrueba ventana(*datos, prueba->prueba_id);
    QTreeWidget *arbol = ventana.TVCarreras;
    ASSERT_EQ(arbol->topLevelItemCount(), 2);
    EXPECT_EQ(arbol->topLevelItem(0)->text(0), QStringLiteral("Mangas"));
    QTreeWidgetItem *manga = arbol->topLevelItem(0)->child(0);
    ASSERT_TRUE(manga);
    EXPECT_EQ(manga->text(0), QStringLiteral("Manga A (2)"));
    arbol->setCurrentItem(manga->child(0));
    EXPECT_EQ(ventana.PanelTituloManga->text(), QStringLiteral("Manga A - Serie 1"));
    ASSERT_EQ(ventana.LVDetalle->topLevelItemCount(), 1);
    EXPECT_EQ(ventana.LVDetalle->headerItem()->text(1), QStringLiteral("Piloto"));
    EXPECT_EQ(ventana.LVDetalle->topLevelItem(0)->text(1), QStringLiteral("Ana"));

    // The timing program saved the run again, now with both drivers.
    Resultado(b->inscripcion_id, 0, 1, 1, 2, 11);
    const int carrera = int(Count(QStringLiteral("SELECT carrera_id FROM CARRERA WHERE tipo_carrera=0 AND grupo=1 AND numero_carrera=1")));
    arbol->setCurrentItem(arbol->topLevelItem(1));
    ventana.ActualizarSerie(carrera);
    EXPECT_EQ(ventana.PanelTituloManga->text(), QStringLiteral("Manga A - Serie 1"));
    ASSERT_EQ(ventana.LVDetalle->topLevelItemCount(), 2);
    EXPECT_EQ(ventana.LVDetalle->topLevelItem(1)->text(1), QStringLiteral("Luis"));
}

}  // namespace
