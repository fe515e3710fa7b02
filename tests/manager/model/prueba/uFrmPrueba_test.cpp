/*
 * Checks that the window built from the shared data and a meeting's key keeps that key and titles
 * itself with the name.
 */
#include "ModeloCarreraTestSupport.h"
#include "uFrmPrueba.h"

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

}  // namespace
