#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace platform {
class IniFile;
}

namespace manager {

// The recent races of the "&Recientes" submenu: at most six, newest on top, each a race id and its caption
// ("&1 - [class] championship: race").
class TListaRecientes {
public:
    static constexpr int MaxRecientes = 6;
    struct Item {
        int pruebaId = 0;
        QString caption;
        bool operator==(const Item &) const = default;
    };

    // PRUEBAS_RECIENTES: "Prueba<k>" = "<id>, <text>" for k = 1..Contador; entries without a comma, with an id not
    // above 0 or an empty text are skipped, and the captions are numbered without gaps.
    void Cargar(const platform::IniFile &ini);
    // A listed race only gets its caption renumbered to its position; a new one goes on top and the seventh drops.
    void Agregar(int pruebaId, const QString &tituloCampeonato, const QString &nombre);
    void Grabar(platform::IniFile &ini) const;
    // After the races were replaced: a listed race that `buscar` still finds gets the caption of its data now, the
    // others leave the list; the captions are numbered again without gaps.
    void Renovar(const std::function<bool(int pruebaId, QString &tituloCampeonato, QString &nombre)> &buscar);

    const QList<Item> &Items() const { return items_; }
    int Count() const { return int(items_.size()); }

private:
    QList<Item> items_;
};

}  // namespace manager
