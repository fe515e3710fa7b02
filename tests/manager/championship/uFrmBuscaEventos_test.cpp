/*
 * Runs the event finder against three stored events: the date and name filters, opening an event
 * or starting a new one, and a change of language. Each test makes its own finder, sets the
 * starting date, searches, and then reads the rows of QEvents. Events are known by their id as
 * text, which reaches the outside through the AbrirEvento callback.
 */
#include "uDatosUtil.h"
#include "uFrmBuscaEventos.h"

#include "CambioIdioma.h"
#include "CampeonatoTestSupport.h"
#include "SqlDate.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using manager::TFrmBuscaEventos;

namespace {

class BuscaEventos : public testsupport::ModeloCampeonato {
protected:
    void SetUp() override
    {
        // The events go in as March, May and December of the year before, which is not newest
        // first, so the order seen in the tests has to come from the finder.
        ModeloCampeonato::SetUp();
        Evento(QStringLiteral("{00000000-0000-0000-0000-0000000000A1}"), QStringLiteral("Gran Día"), QDate(2024, 3, 2));
        Evento(QStringLiteral("{00000000-0000-0000-0000-0000000000A2}"), QStringLiteral("O'Brien Cup"), QDate(2024, 5, 1));
        Evento(QStringLiteral("{00000000-0000-0000-0000-0000000000A3}"), QStringLiteral("Invierno"), QDate(2023, 12, 1));
    }
    // Writes the row directly. The values are bound, so the quote in "O'Brien Cup" needs no
    // escaping, and the date is stored as the day count of its midnight.
    void Evento(const QString &id, const QString &nombre, const QDate &dia)
    {
        platform::SqlExec(db(), QStringLiteral("INSERT INTO EVENTO (evento_id, fecha, nombre) VALUES (:i, :f, :n)"),
                          {{QStringLiteral(":i"), id},
                           {QStringLiteral(":f"), platform::ToDayCount(QDateTime(dia, QTime(0, 0)))},
                           {QStringLiteral(":n"), nombre}});
    }
    // Joins date and name, so one comparison covers both columns and the order of the rows.
    static QStringList Filas(const TFrmBuscaEventos &b)
    {
        QStringList t;
        for (int i = 0; i < b.QEvents->topLevelItemCount(); ++i)
            t << b.QEvents->topLevelItem(i)->text(0) + QLatin1Char(' ') + b.QEvents->topLevelItem(i)->text(1);
        return t;
    }
};

TEST_F(BuscaEventos, TheDateAndNameNarrowTheListNewestFirst)
{
    TFrmBuscaEventos b(*datos);
    // The starting date is included: from 2 March 2024 the event of that very day is still listed,
    // and only the December one drops out. Searching "dia" finds "Gran Día", while "%" finds
    // nothing because it is taken as a plain character and not as a wildcard.
    struct Caso {
        QString nombre;
        QDate desde;
        QStringList esperadas;
    } casos[] = {
        {{}, {2023, 1, 1}, {(manager::TextoFecha(QDate(2024, 5, 1)) + QStringLiteral(" O'Brien Cup")), (manager::TextoFecha(QDate(2024, 3, 2)) + QStringLiteral(" Gran Día")), (manager::TextoFecha(QDate(2023, 12, 1)) + QStringLiteral(" Invierno"))}},
        {{}, {2024, 3, 2}, {(manager::TextoFecha(QDate(2024, 5, 1)) + QStringLiteral(" O'Brien Cup")), (manager::TextoFecha(QDate(2024, 3, 2)) + QStringLiteral(" Gran Día"))}},
        {QStringLiteral("o'b"), {2023, 1, 1}, {(manager::TextoFecha(QDate(2024, 5, 1)) + QStringLiteral(" O'Brien Cup"))}},
        {QStringLiteral("dia"), {2023, 1, 1}, {(manager::TextoFecha(QDate(2024, 3, 2)) + QStringLiteral(" Gran Día"))}},
        {QStringLiteral("%"), {2023, 1, 1}, {}},
        {{}, {2024, 6, 1}, {}},
    };
    for (const Caso &c : casos) {
        b.ENombre->setText(c.nombre);
        b.dtDesde->setDate(c.desde);
        // Clicking the button, instead of calling Buscar, also checks that the two are connected.
        b.BuscaCampenato->click();
        EXPECT_EQ(Filas(b), c.esperadas) << c.nombre.toStdString() << " " << c.desde.toString(Qt::ISODate).toStdString();
        // Deleting is offered when the search found something and withdrawn when the list is
        // empty.
        EXPECT_EQ(b.BtnEliminar->isEnabled(), !c.esperadas.isEmpty());
    }
}

TEST_F(BuscaEventos, OpenAndNewHandTheIdToTheMainWindow)
{
    TFrmBuscaEventos b(*datos);
    b.dtDesde->setDate(QDate(2023, 1, 1));
    b.Buscar();
    QStringList abiertos;
    b.AbrirEvento = [&](const QString &id) { abiertos << id; };
    // With the newest first, row 1 is Gran Día, whose id ends in A1.
    b.QEvents->setCurrentItem(b.QEvents->topLevelItem(1));
    emit b.QEvents->itemDoubleClicked(b.QEvents->topLevelItem(1), 0);
    b.BtnNuevo->click();
    // A double click hands over the id of the row, and the new button hands over an empty text,
    // which is how the receiver tells the two apart.
    EXPECT_EQ(abiertos, (QStringList{QStringLiteral("{00000000-0000-0000-0000-0000000000A1}"), QString()}));
    EXPECT_EQ(b.Seleccionados(), QStringList{QStringLiteral("{00000000-0000-0000-0000-0000000000A1}")});
}

// The language menu puts the open finder's texts into the new language and back; the rows and the selection stay.
TEST_F(BuscaEventos, ALanguageChangeTranslatesTheOpenFinder)
{
    TFrmBuscaEventos b(*datos);
    b.dtDesde->setDate(QDate(2023, 1, 1));
    b.Buscar();
    b.QEvents->setCurrentItem(b.QEvents->topLevelItem(1));
    // The labels come last, in the order of the window's children, so the expected lists depend on
    // that order.
    auto textos = [&b] {
        QStringList t{b.windowTitle(), b.BuscaCampenato->text(), b.BtnNuevo->text(), b.QEvents->headerItem()->text(0)};
        for (const QLabel *l : b.findChildren<QLabel *>())
            t << l->text();
        return t;
    };
    const QStringList espanol{QStringLiteral("Busca eventos"), QStringLiteral("&Buscar"), QStringLiteral("&Nuevo"),
                              QStringLiteral("Fecha"), QStringLiteral("&Desde"), QStringLiteral("&Nombre")};
    ASSERT_EQ(textos(), espanol);
    testsupport::CambioIdioma idioma(&b);

    ASSERT_TRUE(idioma.Cambiar(QStringLiteral("en_US")));
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Event finder"), QStringLiteral("&Search"), QStringLiteral("&New"),
                                     QStringLiteral("Date"), QStringLiteral("&From"), QStringLiteral("&Name")}));
    EXPECT_EQ(Filas(b).size(), 3);
    // The selection is compared by id and not by row item, so it holds even if the rows were made
    // again.
    EXPECT_EQ(b.Seleccionados(), QStringList{QStringLiteral("{00000000-0000-0000-0000-0000000000A1}")});

    idioma.Cambiar(QStringLiteral("es"));
    EXPECT_EQ(textos(), espanol);
}

}  // namespace
