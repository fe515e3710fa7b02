/*
 * Derives the live results file's name, converts that name to and from its stored byte form, and
 * loads and saves the live-results and viewer servers. Settings come in through the reader and go
 * out through the writer passed by the caller. The viewer password is clear text only in memory:
 * loading unscrambles it and saving scrambles it again.
 */
#include "uAjustesGeneral.h"

#include "IniFile.h"
#include "Translate.h"
#include "uAjustesContadores.h"
#include "uFormatW.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace timing {

QString FicheroSalidaWeb(const QString &fichero, int formato)
{
    if (fichero.isEmpty() || formato < 0 || formato >= NumeroFormatosWeb)
        return fichero;
    const QString extension = QString::fromLatin1(ExtensionesFormatoWeb[formato]);
    const QFileInfo info(fichero);
    // Just the last extension is replaced: "live.tar.gz" in format 1 becomes "live.tar.json".
    const QString sufijo = info.suffix();
    // Only the file's own name has an extension; a dot in a folder's name is no extension.
    const QString base = sufijo.isEmpty() ? fichero : fichero.chopped(sufijo.size() + 1);
    return base + QLatin1Char('.') + extension;
}

QString CodificarBytesUtf8(const QString &texto) { return QString::fromLatin1(texto.toUtf8()); }

QString DecodificarBytesUtf8(const QString &almacenado)
{
    // A character above 0xFF cannot stand for one byte, and toLatin1() would lose it.
    if (std::any_of(almacenado.begin(), almacenado.end(), [](QChar c) { return c.unicode() > 0xFF; }))
        return almacenado;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result becomes a QString, so this must precede hasError().
    // Stored characters C3 B1 give "ñ"; a lone F1 is an error and returns unchanged.
    const QString texto = utf8.decode(almacenado.toLatin1());
    return utf8.hasError() ? almacenado : texto;
}

void CargarServidorLive(const TLectorAjustes &lector, TAjustesGeneral &g)
{
    lector.leer(g.LiveResult);
    // LiveResult's value is the section name here, so it has to be read first.
    g.ServidorResultadosLive = lector.ini().readString(g.LiveResult.valor, QStringLiteral("Server"),
                                                       QString::fromLatin1(ServidorResultadosLivePorDefecto));
    if (g.ServidorResultadosLive.trimmed().isEmpty())
        lector.registrar(platform::Translate("Resultados en directo: no hay servidor configurado"), 5);
    else
        lector.registrar(manager::FormatW(platform::Translate("Live results at %s "), {g.ServidorResultadosLive}), 5);
}

void CargarRemoto(const TLectorAjustes &lector, TAjustesRemoto &r)
{
    lector.leerTodos(r.Puerto, r.Activar, r.Usuario, r.Password);
    r.Password = DescifrarSecreto(r.Password.valor);
    // The edit shows the port as a number.
    if (const std::optional<int> puerto = EnteroDeTexto(r.Puerto.valor)) {
        r.Puerto = QString::number(*puerto);
    } else {
        lector.valorNoValido(r.Puerto.seccion, r.Puerto.clave, r.Puerto.valor, r.Puerto.defecto);
        r.Puerto = r.Puerto.defecto;
    }
}

void GuardarRemoto(TEscritorAjustes &escritor, const TAjustesRemoto &r)
{
    escritor.escribirTodos(r.Activar, r.Puerto, r.Usuario);
    // Kept out of the list above because the value in memory is clear text.
    escritor.ini().writeString(r.Password.seccion, r.Password.clave, CifrarSecreto(r.Password.valor));
}

}  // namespace timing
