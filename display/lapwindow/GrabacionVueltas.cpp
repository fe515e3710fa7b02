#include "GrabacionVueltas.h"

namespace viewer {

namespace {

constexpr char Fin = char(0xFF);

}  // namespace

void GrabacionVueltas::Anadir(QStringView linea)
{
    if (linea.isValidUtf16())
        texto_ += linea.toUtf8();
    else
        aparte_.insert(lineas_, linea.toString());
    texto_ += Fin;
    ++lineas_;
}

void GrabacionVueltas::Clear()
{
    texto_.clear();
    aparte_.clear();
    lineas_ = 0;
}

void GrabacionVueltas::Recorrer(const std::function<void(QStringView linea)> &hacer) const
{
    QString linea;
    qsizetype desde = 0;
    for (int i = 0; i < lineas_; ++i) {
        const qsizetype fin = texto_.indexOf(Fin, desde);
        if (const auto a = aparte_.constFind(i); a != aparte_.cend()) {
            hacer(*a);
        } else {
            linea = QString::fromUtf8(texto_.constData() + desde, fin - desde);
            hacer(linea);
        }
        desde = fin + 1;
    }
}

QStringList GrabacionVueltas::Lineas() const
{
    QStringList lineas;
    lineas.reserve(lineas_);
    Recorrer([&lineas](QStringView l) { lineas << l.toString(); });
    return lineas;
}

}  // namespace viewer
