/*
 * Appends lines to an open buffer, compresses it when full, and replays blocks and buffer in order
 * under one running line number.
 */
#include "GrabacionVueltas.h"

namespace viewer {

namespace {

constexpr char Fin = char(0xFF);
constexpr qsizetype Bloque = 64 * 1024;

}  // namespace

void GrabacionVueltas::Anadir(QStringView linea)
{
    if (linea.isValidUtf16())
        abierto_ += linea.toUtf8();
    else
        aparte_.insert(lineas_, linea.toString());
    abierto_ += Fin;
    ++lineas_;
    // Tested after a whole line, so a block may exceed 64 KiB but no line spans two, which lets
    // Recorrer split each block alone.
    if (abierto_.size() >= Bloque) {
        bloques_.push_back(qCompress(abierto_));
        abierto_.resize(0);
    }
}

void GrabacionVueltas::Clear()
{
    bloques_.clear();
    abierto_.clear();
    aparte_.clear();
    lineas_ = 0;
}

void GrabacionVueltas::Recorrer(const std::function<void(QStringView linea)> &hacer) const
{
    QString linea;
    int numero = 0;
    const auto lineas = [&](const QByteArray &texto) {
        for (qsizetype desde = 0, fin; (fin = texto.indexOf(Fin, desde)) >= 0; desde = fin + 1, ++numero) {
            // A line kept aside left just its end mark, so the numbering still matches. The view
            // given to hacer lasts only for that call, as linea is reused.
            if (const auto a = aparte_.constFind(numero); a != aparte_.cend()) {
                hacer(*a);
            } else {
                linea = QString::fromUtf8(texto.constData() + desde, fin - desde);
                hacer(linea);
            }
        }
    };
    for (const QByteArray &bloque : bloques_)
        lineas(qUncompress(bloque));
    lineas(abierto_);
}

QStringList GrabacionVueltas::Lineas() const
{
    QStringList lineas;
    lineas.reserve(lineas_);
    Recorrer([&lineas](QStringView l) { lineas << l.toString(); });
    return lineas;
}

}  // namespace viewer
