/*
 * Tests the team editor against a plain list of rows. The editor holds no data of its own here: it
 * reads rows through Filas and changes them through Activar and Eliminar, so each test looks both
 * at the list behind the functions and at the tree shown.
 */
#include "KolvarTest.h"

#include "uFrmEditaEquipo.h"

#include <QPushButton>
#include <QTreeWidget>

using namespace manager;

namespace {

// A team of plain rows; the operations change them as a program's own would.
struct EditorFixture : ::testing::Test {
    // Declared before the editor, whose functions reach it through the fixture.
    QList<FilaMiembroEquipo> miembros{{QStringLiteral("Ana"), QStringLiteral("11"), true},
                                      {QStringLiteral("Luis"), QStringLiteral("22"), false}};
    TFrmEditaEquipo editor;

    EditorFixture()
    {
        editor.Filas = [this] { return miembros; };
        // Writes the flag of every row, so exactly one is active afterwards: with i = 1, Ana
        // becomes false and Luis true.
        editor.Activar = [this](int i) {
            for (int j = 0; j < miembros.size(); ++j)
                miembros[j].activo = j == i;
        };
        editor.Eliminar = [this](int i) {
            miembros.removeAt(i);
            return true;
        };
        // Fills the tree for the first time, so Filas must be set by now.
        editor.Refrescar();
    }
    void Elegir(int fila) { editor.LVMiembros->setCurrentItem(editor.LVMiembros->topLevelItem(fila)); }
};

}  // namespace

TEST_F(EditorFixture, ActivateAndDeleteGoThroughTheOperations)
{
    ASSERT_EQ(editor.LVMiembros->topLevelItemCount(), 2);
    EXPECT_TRUE(editor.LVMiembros->topLevelItem(0)->font(0).bold());  // the driver on track
    Elegir(1);
    editor.ActivarClick();
    EXPECT_TRUE(miembros[1].activo);
    EXPECT_FALSE(miembros[0].activo);
    EXPECT_TRUE(editor.LVMiembros->topLevelItem(1)->font(0).bold());
    // No row is chosen again: Luis must still be selected after the activation, as Ana is the one
    // left.
    editor.EliminarClick();
    ASSERT_EQ(editor.LVMiembros->topLevelItemCount(), 1);
    EXPECT_EQ(editor.LVMiembros->topLevelItem(0)->text(1), QStringLiteral("Ana"));
}

TEST_F(EditorFixture, NothingSelectedDoesNothingAndMissingOperationsAreHidden)
{
    editor.LVMiembros->setCurrentItem(nullptr);
    editor.EliminarClick();
    EXPECT_EQ(miembros.size(), 2);
    editor.show();
    // The fixture sets no functions for adding and editing, hence these two buttons are hidden.
    EXPECT_TRUE(editor.BtnAgregar->isHidden());
    EXPECT_TRUE(editor.BtnEditar->isHidden());
    EXPECT_FALSE(editor.BtnEliminar->isHidden());
}

// The commands on a member are enabled exactly while a row is selected, also after a delete rebuilt the list.
TEST_F(EditorFixture, MemberCommandsNeedASelectedRow)
{
    editor.show();
    const auto habilitados = [this] {
        return QList<bool>{editor.BtnEliminar->isEnabled(), editor.BtnActivar->isEnabled()};
    };
    editor.LVMiembros->setCurrentItem(nullptr);
    EXPECT_EQ(habilitados(), (QList<bool>{false, false}));
    Elegir(1);
    EXPECT_EQ(habilitados(), (QList<bool>{true, true}));
    editor.BtnEliminar->click();
    ASSERT_EQ(editor.LVMiembros->topLevelItemCount(), 1);
    // One row is left but none is selected, so a delete cannot run on to the next member by a
    // second click.
    EXPECT_EQ(habilitados(), (QList<bool>{false, false}));
    Elegir(0);
    EXPECT_EQ(habilitados(), (QList<bool>{true, true}));
}
