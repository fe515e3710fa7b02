#include "KolvarTest.h"
#include "RaceDataTestSupport.h"

#include "RaceSettings.h"
#include "uCoche.h"
#include "uIdiomas.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <limits>
#include <map>

using namespace timing;
using namespace racedatatest;

namespace {

class FilaTextos : public TFilaCoche {
public:
    std::map<ColumnaCoche, QString> textos;
    int ImageIndex() const override { return 0; }
    void SetImageIndex(int) override {}
    QString Texto(ColumnaCoche c) const override
    {
        const auto it = textos.find(c);
        return it == textos.end() ? QString() : it->second;
    }
};

QJsonObject Objeto(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json << " " << error.errorString();
    return doc.object();
}

}  // namespace

TEST(CocheJSON, RowTextsWithDashAsNull)
{
    TCoche c;
    FilaTextos fila;
    fila.textos = {{ColumnaCoche::Pos, QStringLiteral("-")},     {ColumnaCoche::Piloto, QStringLiteral("Ana")},
                   {ColumnaCoche::Vueltas, QStringLiteral("-")}, {ColumnaCoche::Total, QStringLiteral("01:02.3")},
                   {ColumnaCoche::Est, QStringLiteral("9 - 5:00")}};
    c.ItemLista = &fila;
    c.IdPiloto = 7;
    c.PosicionSalida = 2;
    QJsonObject o = Objeto(c.JSON());
    EXPECT_TRUE(o[QStringLiteral("pos")].isNull());
    EXPECT_TRUE(o[QStringLiteral("laps")].isNull());
    EXPECT_EQ(o[QStringLiteral("nick")].toString(), QStringLiteral("Ana"));
    EXPECT_EQ(o[QStringLiteral("time")].toString(), QStringLiteral("01:02.3"));
    EXPECT_EQ(o[QStringLiteral("pace")].toString(), QStringLiteral("9 - 5:00"));
    EXPECT_EQ(o[QStringLiteral("startPos")].toInt(), 2);

    fila.textos[ColumnaCoche::Pos] = QStringLiteral("3");
    fila.textos[ColumnaCoche::Vueltas] = QStringLiteral("12");
    o = Objeto(c.JSON());
    EXPECT_EQ(o[QStringLiteral("pos")].toInt(), 3);
    EXPECT_EQ(o[QStringLiteral("laps")].toString(), QStringLiteral("12"));
}

TEST(CocheJSON, OwnFieldsWithoutARow)
{
    TCoche c;
    c.SetNombre(QStringLiteral("ana ruiz"));
    c.SetNick(QStringLiteral("ANA RUIZ"));
    c.Posicion = 1;
    c.Vueltas = 3;
    c.TotalTiempo = S(75.5);
    c.TiempoMejor = S(24.25);
    c.VueltaMejor = 2;
    const QJsonObject o = Objeto(c.JSON());
    EXPECT_EQ(o[QStringLiteral("nick")].toString(), QStringLiteral("ana ruiz")) << "same name in another case";
    EXPECT_EQ(o[QStringLiteral("laps")].toString(), QStringLiteral("3"));
    EXPECT_EQ(o[QStringLiteral("time")].toString(), QStringLiteral("01:15.500"));
    EXPECT_EQ(o[QStringLiteral("best")].toString(), QStringLiteral("24.250 (2)"));
    EXPECT_EQ(o[QStringLiteral("stopped")].toInt(), 0);

    c.SetNick(QStringLiteral("Flash"));
    EXPECT_EQ(Objeto(c.JSON())[QStringLiteral("nick")].toString(), QStringLiteral("Flash (ana ruiz)"));
}

TEST(CocheJSON, NamesAreEscaped)
{
    TCoche c;
    c.SetNombre(QStringLiteral("O\"Neil \\ \t<b>"));
    c.SetClase(QStringLiteral("F1 \"pro\""));
    const QJsonObject o = Objeto(c.JSON());
    EXPECT_EQ(o[QStringLiteral("nick")].toString(), QStringLiteral("O\"Neil \\ \t<b>"));
    EXPECT_EQ(o[QStringLiteral("class")].toString(), QStringLiteral("F1 \"pro\""));

    TListaCoches lista{&c, &c};
    QJsonParseError error;
    EXPECT_TRUE(QJsonDocument::fromJson(lista.JSON().toUtf8(), &error).isArray()) << error.errorString();
    lista.clear();
}

TEST(CocheHTML, NamesAreEscapedAndNickRuleApplies)
{
    TCoche c;
    c.SetNombre(QStringLiteral("<script>x</script>"));
    c.SetClase(QStringLiteral("A&B"));
    const QString fila = c.FilaHTML(QStringLiteral("FilaOn"));
    EXPECT_TRUE(fila.startsWith(QStringLiteral("<tr class=\"FilaOn\"><td align=right>0</td><td>&lt;script&gt;")));
    EXPECT_FALSE(fila.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(fila.contains(QStringLiteral("<td>A&amp;B</td></tr>\n")));

    FilaTextos filaLista;
    filaLista.textos = {{ColumnaCoche::Piloto, QStringLiteral("Tom & Jerry")}};
    c.ItemLista = &filaLista;
    EXPECT_TRUE(c.FilaHTML(QStringLiteral("MejorVuelta")).contains(QStringLiteral("<td>Tom &amp; Jerry</td>")));
}

TEST(CocheTexto, ClipboardLine)
{
    TCoche c;
    c.Dorsal = 5;
    c.SetNombre(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    c.Vueltas = 12;
    c.VueltasAjuste = -1;
    c.Posicion = 2;
    c.UltimaVuelta = S(23.456);
    c.TotalTiempo = S(3723.004);
    c.TiempoMejor = S(21.5);
    c.TiempoMedio = S(24);
    c.ContadorStopGo = 1;
    EXPECT_EQ(c.Texto(), QStringLiteral("5\tABCDEFGHIJKLMNOPQRST\t12\t-1\t2\t00:23,456\t01:02:03,004\t00:21,500\t"
                                        "00:24,000\t1"));
}

TEST(CocheVolcar, DiagnosticLineWithTheName)
{
    TCoche c;
    c.Dorsal = 3;
    c.Transponder = QStringLiteral("4455");
    c.SetNombre(QStringLiteral("Ana"));
    c.TiempoMejor = S(21.5);
    c.VueltaMejor = 4;
    const QString linea = c.Volcar(true);
    EXPECT_TRUE(linea.startsWith(QStringLiteral("Ana; Num: 03; Tx: [4455]; Pos: 00;"))) << linea;
    EXPECT_TRUE(linea.contains(QStringLiteral("Best: 00:21.500 (v 04);"))) << linea;
    EXPECT_TRUE(linea.endsWith(QStringLiteral("Class: No registrada; "))) << linea;
}

// A historical best not loaded yet holds the largest count: the line shows a dash, never the sentinel.
TEST(CocheVolcar, UnknownBestResultsShowADash)
{
    TCoche c;
    c.MejorResultadoVueltas = std::numeric_limits<int>::max();
    c.MejorEstimacionVueltas = std::numeric_limits<int>::max();
    QString linea = c.Volcar(false);
    EXPECT_TRUE(linea.contains(QStringLiteral("Best result: -; Best Pace: -;"))) << linea;
    EXPECT_FALSE(linea.contains(QStringLiteral("2147483647"))) << linea;
    c.MejorResultadoVueltas = 12;
    c.MejorResultadoTiempo = S(301.5);
    linea = c.Volcar(false);
    EXPECT_TRUE(linea.contains(QStringLiteral("Best result: 12L/05:01.500;"))) << linea;
}

TEST(CocheLocucion, LeaderSpeaksTheContentPhraseWhateverTheKind)
{
    TCoche c;
    c.SetNombre(QStringLiteral("Ana"));
    c.Posicion = 1;
    c.Vueltas = 3;
    c.LecturaDiferenciaAnterior = QStringLiteral("dos segundos");
    for (int tipo : {0, 1, 2, 3})
        EXPECT_EQ(c.TextoLocucion(0, true, false, tipo, false), QStringLiteral("Puesto 1: Ana, 3 vueltas")) << tipo;
    c.Posicion = 2;
    EXPECT_EQ(c.TextoLocucion(0, true, false, 1, false), QStringLiteral("Puesto 2: Ana a dos segundos"));
    EXPECT_EQ(c.TextoLocucion(0, true, false, 3, false), QStringLiteral("Ana, 3"));
}

TEST(CocheLocucion, VocabularyWordsAndTheCzechPlural)
{
    TTTSlanguage checo;
    checo.Nombre = QStringLiteral("CZECH");
    checo.PonerPalabra(PalabraVoz::vuelta, QStringLiteral("kolo"));
    checo.PonerPalabra(PalabraVoz::vueltas, QStringLiteral("kol"));
    checo.PonerPalabra(PalabraVoz::posicion, QStringLiteral("pozice"));
    IdiomaLocucion = &checo;
    TCoche c;
    c.SetNombre(QStringLiteral("Jan"));
    c.Posicion = 2;
    const struct {
        int vueltas;
        const char *texto;
    } casos[] = {{1, "pozice 2 Jan, 1 kolo"}, {3, "pozice 2 Jan, 3 kola"}, {5, "pozice 2 Jan, 5 kol"}};
    for (const auto &caso : casos) {
        c.Vueltas = caso.vueltas;
        EXPECT_EQ(c.TextoLocucion(0, true, false, 0, false), QString::fromLatin1(caso.texto));
    }
    IdiomaLocucion = nullptr;
}

TEST(CocheLocucion, LapsWithTheTotalTimeInWords)
{
    TCoche c;
    c.SetNombre(QStringLiteral("Ana"));
    c.Posicion = 3;
    c.Vueltas = 2;
    c.TotalTiempo = S(65);
    const QString largo = c.TextoLocucion(0, false, true, 0, false);
    const QString corto = c.TextoLocucion(0, false, true, 0, true);
    EXPECT_TRUE(largo.startsWith(QStringLiteral("Ana, 2 vueltas en 1 minuto"))) << largo;
    EXPECT_TRUE(corto.startsWith(QStringLiteral("Ana, 2 vueltas en 5"))) << corto;
}
