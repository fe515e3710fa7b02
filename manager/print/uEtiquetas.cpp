/*
 * Prints a query's rows as a grid of square labels. ImprimirEtiquetas reads the rows into memory,
 * opens the job, has DibujarEtiqueta draw them one by one, page after page, and passes the job to
 * the listing output to finish. Drawing goes through motor_, whose font, pen and brush stay set
 * between calls, so the order of calls matters.
 */
#include "uEtiquetas.h"

#include "ListadoPilotos.h"
#include "Exception.h"
#include "uDatos.h"
#include "uDatosUtil.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace manager {

using platform::TMWPrintObject;

namespace {

// A column the query lacks gives an empty text, as a NULL does, so toInt() on it yields 0.
QString Campo(const QSqlQuery &q, const char *nombre)
{
    const int i = q.record().indexOf(QString::fromLatin1(nombre));
    return i < 0 ? QString() : q.value(i).toString();
}

}  // namespace

QString TEtiquetas::Recortar(const QString &texto) const
{
    QString t = texto;
    // Measured in the font now set on motor_, so the font must be chosen before the call.
    while (!t.isEmpty() && motor_.TextWidth(t) > AnchoTexto)
        t.chop(1);
    return t;
}

void TEtiquetas::TextoEtiqueta(const QString &texto, double ancho, double arriba, double izquierda)
{
    motor_.WriteCell(izquierda, arriba, ancho, Qt::AlignHCenter, Recortar(texto));
}

void TEtiquetas::DibujarEtiqueta(int fila, int columna, const TTextoEtiqueta &texto, bool final)
{
    TMWPrintObject &m = motor_;
    const double arriba = Margen + Paso * fila;
    const double izquierda = Margen + Paso * columna;

    m.SetLineWidth(1);
    m.SetPenColor(Qt::black);
    m.SetBrushColor(QColor());
    m.DrawBox(izquierda, arriba, izquierda + Lado, arriba + Lado);

    m.SetFontColor(Qt::black);
    m.SetFont(QStringLiteral("Arial"), 65, true);
    m.WriteCell(izquierda, arriba + 3, Lado, Qt::AlignHCenter, texto.numero);

    m.SetBrushColor(Qt::black);
    m.DrawBox(izquierda, arriba, izquierda + Lado, arriba + 5);
    m.SetFont(QStringLiteral("Arial"), 6);
    m.SetFontColor(Qt::white);
    TextoEtiqueta(Circuito, Lado, arriba + 1.5, izquierda);

    // The font colour is still white here, so the F shows on the black band; the white square then
    // covers the band's left end to hold the letter in black.
    if (final) {
        m.SetFont(QStringLiteral("Arial"), 8, true);
        m.WriteLine(izquierda + 27, arriba + 1, QStringLiteral("F"));
        m.SetBrushColor(Qt::white);
        m.DrawBox(izquierda + 0.5, arriba + 0.5, izquierda + 5, arriba + 5);
        m.SetFontColor(Qt::black);
        m.WriteCell(izquierda + 0.5, arriba + 1, 4.5, Qt::AlignHCenter, texto.manga);
    }

    m.SetFont(QStringLiteral("Arial"), 6);
    m.SetFontColor(Qt::blue);
    const QString nombre = final ? QString::number(texto.dorsal) + QStringLiteral(" - ") + texto.nombre : texto.nombre;
    // LineHeight() depends on the font set above; taking off half of it puts the line's middle 27
    // mm below the label's top.
    TextoEtiqueta(nombre, Lado, arriba + 27 - m.LineHeight() / 2, izquierda);
    m.SetBrushColor(QColor());
}

bool TEtiquetas::ImprimirEtiquetas(int tipoEtapa, const platform::SqlStatement &sql, int numeracion)
{
    QSqlQuery q(datos_.DB());
    q.setForwardOnly(true);
    bool bien = q.prepare(sql.sql);
    for (const auto &[nombre, valor] : sql.values)
        q.bindValue(nombre, valor);
    if (!bien || !q.exec())
        throw platform::Exception(q.lastError().text() + QStringLiteral(" [") + sql.sql + QLatin1Char(']'));
    // Rows are gathered before BeginDoc(), so a failing query opens no job and the progress
    // maximum is known.
    std::vector<TTextoEtiqueta> textos;
    while (q.next()) {
        TTextoEtiqueta t;
        t.manga = LetraManga(Campo(q, "manga").toInt());
        t.dorsal = Campo(q, "dorsal").toInt();
        t.numero = numeracion == 2 ? Campo(q, "licencia").trimmed()
                   : numeracion == 1 ? Campo(q, "numero")
                                     : Campo(q, "dorsal");
        t.nombre = Campo(q, "nick").trimmed();
        if (t.nombre.isEmpty())
            t.nombre = Campo(q, "nombre").trimmed();
        textos.push_back(std::move(t));
    }

    TMWPrintObject &m = motor_;
    if (!m.BeginDoc())
        return false;
    m.SetTitle(platform::Translate("Kolvar Manager Labels"));
    m.SetMargins(0, TMWPrintObject::AltoPapel, 0, TMWPrintObject::AnchoPapel);
    m.SetProgressMax(int(textos.size()));
    m.SetProgressInc(1);
    const bool final = tipoEtapa == 1;
    for (std::size_t i = 0; i < textos.size(); ++i) {
        // With 48 labels a page, i = 50 gives place 2: row 0, column 2 of the second page.
        const int enPagina = int(i % std::size_t(Columnas * Filas));
        if (i > 0 && enPagina == 0)
            m.NewPage();
        DibujarEtiqueta(enPagina / Columnas, enPagina % Columnas, textos[i], final);
        m.ProgressStep();
    }
    TSalidaListados &s = Salidas ? *Salidas : TSalidaListados::PorDefecto();
    return s.Terminar(m, Padre);
}

}  // namespace manager
