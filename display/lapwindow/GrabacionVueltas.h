#pragma once

// The lap lines a followed race records, held compact: a race followed for hours records hundreds of thousands of
// them, and a line of its own each cost about twice its text. The lines are kept as UTF-8, one after the other, in
// blocks compressed once full (lap lines shrink to a sixth); a line UTF-8 cannot carry as it stands (a lone
// surrogate) is kept whole beside them.

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace viewer {

class GrabacionVueltas {
public:
    void Anadir(QStringView linea);
    void Clear();
    int Count() const { return lineas_; }
    // Each line in the order added.
    void Recorrer(const std::function<void(QStringView linea)> &hacer) const;
    QStringList Lineas() const;

private:
    std::vector<QByteArray> bloques_;  // compressed, of whole lines
    QByteArray abierto_;               // the lines after them: each line's UTF-8 and a 0xFF, which UTF-8 never holds
    QHash<int, QString> aparte_;       // by line number; their place in the text is empty
    int lineas_ = 0;
};

}  // namespace viewer
