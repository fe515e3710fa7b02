#pragma once

// Reads printed PDF files with the poppler tools: the text as laid out, every word with its box in millimetres,
// the page sizes, and a page rendered as a picture.

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <vector>

namespace testsupport {

inline bool HayHerramienta(const QString &nombre) { return !QStandardPaths::findExecutable(nombre).isEmpty(); }
inline bool HayPoppler() { return HayHerramienta(QStringLiteral("pdftotext")) && HayHerramienta(QStringLiteral("pdfinfo")); }

// Standard output of a tool; empty when it does not run.
inline QString SalidaDe(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text with its layout; pages are separated by form feeds.
inline QString TextoPdf(const QString &pdf)
{
    return SalidaDe(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// The layout text of each page.
inline QStringList PaginasPdf(const QString &pdf)
{
    QStringList paginas = TextoPdf(pdf).split(QLatin1Char('\f'));
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}

struct PalabraPdf {
    int pagina = 0;  // from 0
    QString texto;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // mm from the page's top-left corner
};

// Every word of the file with its box.
inline std::vector<PalabraPdf> PalabrasPdf(const QString &pdf)
{
    const QString html = SalidaDe(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression etiqueta(QStringLiteral(
        R"re(<page\b|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PalabraPdf> palabras;
    int pagina = -1;
    constexpr double mm = 25.4 / 72.0;
    for (auto it = etiqueta.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++pagina;
            continue;
        }
        QString texto = m.captured(5);
        texto.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        palabras.push_back({pagina, texto, m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm,
                            m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm});
    }
    return palabras;
}

// The words equal to `texto`, in reading order.
inline std::vector<PalabraPdf> BuscarPalabras(const std::vector<PalabraPdf> &palabras, const QString &texto)
{
    std::vector<PalabraPdf> r;
    for (const PalabraPdf &p : palabras)
        if (p.texto == texto)
            r.push_back(p);
    return r;
}

// "Pages:" and "Page size:" of pdfinfo: the page count and the first page's size in points.
struct InfoPdf {
    int paginas = 0;
    double ancho = 0, alto = 0;
};
inline InfoPdf LeerInfoPdf(const QString &pdf)
{
    const QString texto = SalidaDe(QStringLiteral("pdfinfo"), {pdf});
    InfoPdf info;
    static const QRegularExpression paginas(QStringLiteral(R"(Pages:\s+(\d+))"));
    static const QRegularExpression tamano(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+))"));
    if (const auto m = paginas.match(texto); m.hasMatch())
        info.paginas = m.captured(1).toInt();
    if (const auto m = tamano.match(texto); m.hasMatch()) {
        info.ancho = m.captured(1).toDouble();
        info.alto = m.captured(2).toDouble();
    }
    return info;
}

// Page `pagina` (from 1) rendered at `ppp` dots per inch; null when pdftoppm is missing or fails.
inline QImage PaginaComoImagen(const QString &pdf, int pagina, int ppp, const QString &carpeta)
{
    const QString base = carpeta + QStringLiteral("/pagina");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(ppp),
                                         QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"),
                                         QString::number(pagina), QStringLiteral("-singlefile"), pdf, base});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(base + QStringLiteral(".png"));
}

}  // namespace testsupport
