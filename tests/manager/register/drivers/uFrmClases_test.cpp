#include "RegistroTestSupport.h"

#include "uClases.h"
#include "uFrmClases.h"

#include <QTableWidget>

using manager::TFrmClases;

namespace {

class EditorClases : public testsupport::Registro {
protected:
    int Fila(TFrmClases &v, int id)
    {
        for (int f = 0; f < v.Grid->rowCount(); ++f)
            if (v.IdFila(f) == id)
                return f;
        return -1;
    }
    // The class boxes of the program are filled from this list.
    static bool Ofrecida(int id) { return timing::Clases.BuscarClase(id) != nullptr; }
};

TEST_F(EditorClases, AClassUsedOnlyByARunIsKeptAndAnUnusedOneGoes)
{
    Clases({{61, "Usada"}, {62, "Libre"}});
    auto prueba = Prueba(QStringLiteral("R1"));
    platform::SqlExec(db(), QStringLiteral("INSERT INTO CARRERA (prueba_id, clase) VALUES (:p, 61)"),
                      {{QStringLiteral(":p"), prueba->prueba_id}});
    timing::Clases.Cargar(db());
    ASSERT_TRUE(Ofrecida(62));
    TFrmClases v(*datos);
    v.Grid->setCurrentCell(Fila(v, 61), TFrmClases::ColNombre);
    v.Eliminar();
    ASSERT_EQ(prompt.shown.size(), 2);  // the question, then the refusal
    EXPECT_EQ(prompt.shown[1].kind, platform::PromptKind::Error);
    EXPECT_TRUE(prompt.shown[1].text.contains(QStringLiteral("CARRERA"))) << prompt.shown[1].text.toStdString();
    EXPECT_GE(Fila(v, 61), 0);

    v.Grid->setCurrentCell(Fila(v, 62), TFrmClases::ColNombre);
    v.Eliminar();
    EXPECT_EQ(Fila(v, 62), -1);
    EXPECT_EQ(Filas(QStringLiteral("CLASE"), QStringLiteral("clase_id=62")), 0);
    EXPECT_TRUE(Ofrecida(62));  // until the window closes
    v.TntButton1->click();
    EXPECT_FALSE(Ofrecida(62));
    EXPECT_TRUE(Ofrecida(61));
}

TEST_F(EditorClases, ANameThatCannotNameAFolderIsRefused)
{
    Clases({{61, "GT"}});
    TFrmClases v(*datos);
    for (const char *malo : {"..", "a/b", "", "x."}) {
        prompt.shown.clear();
        v.Grid->item(Fila(v, 61), TFrmClases::ColNombre)->setText(QString::fromLatin1(malo));
        EXPECT_EQ(prompt.shown.size(), 1) << malo;
        EXPECT_EQ(v.Grid->item(Fila(v, 61), TFrmClases::ColNombre)->text(), QStringLiteral("GT")) << malo;
    }
    EXPECT_EQ(Filas(QStringLiteral("CLASE"), QStringLiteral("clase_id=61 AND nombre='GT'")), 1);
    v.Grid->item(Fila(v, 61), TFrmClases::ColNombre)->setText(QStringLiteral("GT 1/10"));
    EXPECT_EQ(Filas(QStringLiteral("CLASE"), QStringLiteral("clase_id=61 AND nombre='GT'")), 1);
    v.Grid->item(Fila(v, 61), TFrmClases::ColVoz)->setText(QStringLiteral("ge te"));
    v.Grid->item(Fila(v, 61), TFrmClases::ColNombre)->setText(QStringLiteral("GT 10"));
    EXPECT_EQ(Filas(QStringLiteral("CLASE"), QStringLiteral("clase_id=61 AND nombre='GT 10' AND voz='ge te'")), 1);

    v.Insertar();
    EXPECT_EQ(Filas(QStringLiteral("CLASE")), 2);
}

}  // namespace
