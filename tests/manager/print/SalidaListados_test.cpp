#include "ListadoPilotos.h"

#include "ScriptedPrompt.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using platform::Button;
using testsupport::ScriptedPrompt;

// The pages' output without a program for web pages; the save dialog answers `destino` (empty: cancelled).
class SalidaSinNavegador : public manager::TSalidaListados {
public:
    bool navegador = false;
    QString destino;
    QStringList abiertas, pedidas;

protected:
    bool AbrirConPrograma(const QString &fichero) override
    {
        abiertas << fichero;
        return navegador;
    }
    QString DestinoPagina(const QString &fichero) override
    {
        pedidas << fichero;
        return destino;
    }
};

// A written page is temporary. Opened by the desktop's program nothing is asked; without one the user may keep a
// copy where he says, and the copy outlives the temporary page.
TEST(SalidaListados, APageNoProgramOpensIsCopiedWhereTheUserSays)
{
    testsupport::TempDir dir;
    const QByteArray contenido("<html><body>RACE #1 - Final A</body></html>");
    const QString pagina = dir.write(QStringLiteral("KLVabc123.html"), contenido);
    struct Caso {
        const char *que;
        bool navegador;
        QList<Button> respuestas;
        QString destino;  // relative to the folder; empty: the dialog cancelled
        int preguntas, dialogos;
        bool copia;
    } casos[] = {
        {"opened", true, {}, QStringLiteral("copia.html"), 0, 0, false},
        {"saved", false, {Button::Yes}, QStringLiteral("Carreras/copia.html"), 1, 1, true},
        {"declined", false, {Button::No}, QStringLiteral("copia.html"), 1, 0, false},
        {"cancelled", false, {Button::Yes}, QString(), 1, 1, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.file(QStringLiteral("Carreras")));
        dir.write(QStringLiteral("KLVabc123.html"), contenido);
        SalidaSinNavegador salida;
        salida.navegador = c.navegador;
        salida.destino = c.destino.isEmpty() ? QString() : dir.file(c.destino);
        ScriptedPrompt avisos;
        for (Button b : c.respuestas)
            avisos.answer(b);
        salida.AbrirPagina(pagina);
        EXPECT_EQ(salida.abiertas, QStringList{pagina});
        ASSERT_EQ(avisos.shown.size(), c.preguntas);
        if (c.preguntas) {
            EXPECT_EQ(avisos.shown[0].text,
                      QStringLiteral("No hay ningún programa para abrir la página. ¿Desea guardar una copia?"));
        }
        EXPECT_EQ(salida.pedidas.size(), c.dialogos);
        // The manager deletes its temporary page when it ends: the copy stays.
        QFile::remove(pagina);
        EXPECT_EQ(QFile::exists(dir.file(QStringLiteral("Carreras/copia.html"))), c.copia);
        if (c.copia) {
            EXPECT_EQ(dir.read(QStringLiteral("Carreras/copia.html")), contenido);
        }
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("copia.html"))));
    }
}

// A copy that cannot be written says where it was to go.
TEST(SalidaListados, ACopyThatCannotBeWrittenIsReported)
{
    testsupport::TempDir dir;
    const QString pagina = dir.write(QStringLiteral("KLVabc123.html"), "<html></html>");
    SalidaSinNavegador salida;
    salida.destino = dir.file(QStringLiteral("no-existe/copia.html"));
    ScriptedPrompt avisos({Button::Yes});
    salida.AbrirPagina(pagina);
    ASSERT_EQ(avisos.shown.size(), 2);
    EXPECT_EQ(avisos.shown[1].kind, platform::PromptKind::Error);
    EXPECT_TRUE(avisos.shown[1].text.startsWith(QStringLiteral("No se ha podido guardar la página en: ")))
        << avisos.shown[1].text.toStdString();
    EXPECT_TRUE(avisos.shown[1].text.endsWith(QStringLiteral("copia.html")));
    EXPECT_FALSE(QFile::exists(salida.destino));
}

}  // namespace
