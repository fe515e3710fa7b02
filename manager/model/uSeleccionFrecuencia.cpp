// Frequency choice per heat: a depth-first search that keeps the first best assignment. Subtrees that cannot beat
// the best found so far are skipped: their exact best (the values already used plus a maximum matching of the
// remaining entries onto unused values) is not above it, so the result is the one of the full search.

#include "uSeleccionFrecuencia.h"

#include "uManga.h"

#include <algorithm>
#include <map>

namespace manager {

namespace {

class BusquedaFrecuencias {
public:
    explicit BusquedaFrecuencias(const std::vector<std::array<int, 3>> &opciones) : n_(int(opciones.size()))
    {
        std::map<int, int> indices;
        for (const auto &o : opciones) {
            std::vector<int> valores;
            for (int f : o)
                if (f != 0)
                    valores.push_back(f);
            if (valores.empty())
                valores.push_back(0);
            std::vector<int> ids;
            for (int v : valores) {
                auto it = indices.emplace(v, int(valores_.size())).first;
                if (it->second == int(valores_.size()))
                    valores_.push_back(v);
                ids.push_back(it->second);
            }
            ofertas_.push_back(ids);
        }
        usos_.assign(valores_.size(), 0);
        camino_.assign(size_t(n_), 0);
    }

    std::vector<int> Resolver()
    {
        if (n_ == 0)
            return {};
        Buscar(0, 0);
        std::vector<int> r;
        for (int id : mejorCamino_)
            r.push_back(valores_[size_t(id)]);
        return r;
    }

private:
    // Kuhn's augmenting path from entry e onto values not used on the path.
    bool Aumentar(int e, std::vector<int> &pareja, std::vector<char> &visto) const
    {
        for (int v : ofertas_[size_t(e)]) {
            if (usos_[size_t(v)] > 0 || visto[size_t(v)])
                continue;
            visto[size_t(v)] = 1;
            if (pareja[size_t(v)] < 0 || Aumentar(pareja[size_t(v)], pareja, visto)) {
                pareja[size_t(v)] = e;
                return true;
            }
        }
        return false;
    }

    // The most new distinct values that entries from `desde` on can still add.
    int MaximoRestante(int desde) const
    {
        std::vector<int> pareja(valores_.size(), -1);
        int total = 0;
        for (int e = desde; e < n_; ++e) {
            std::vector<char> visto(valores_.size(), 0);
            if (Aumentar(e, pareja, visto))
                ++total;
        }
        return total;
    }

    void Buscar(int i, int distintos)
    {
        if (terminado_)
            return;
        if (i == n_) {
            if (distintos > mejor_) {
                mejor_ = distintos;
                mejorCamino_ = camino_;
                terminado_ = mejor_ == n_;
            }
            return;
        }
        for (int v : ofertas_[size_t(i)]) {
            const int suma = usos_[size_t(v)]++ == 0 ? 1 : 0;
            camino_[size_t(i)] = v;
            if (distintos + suma + MaximoRestante(i + 1) > mejor_)
                Buscar(i + 1, distintos + suma);
            --usos_[size_t(v)];
            if (terminado_)
                return;
        }
    }

    int n_;
    std::vector<int> valores_;
    std::vector<std::vector<int>> ofertas_;
    std::vector<int> usos_;
    std::vector<int> camino_;
    std::vector<int> mejorCamino_;
    int mejor_ = -1;
    bool terminado_ = false;
};

}  // namespace

std::vector<int> TSeleccionFrecuencia::Elegir(const std::vector<std::array<int, 3>> &opciones)
{
    return BusquedaFrecuencias(opciones).Resolver();
}

void TSeleccionFrecuencia::Asignar()
{
    if (!manga_)
        return;
    std::vector<std::array<int, 3>> opciones;
    for (const TInscripcion *e : manga_->Inscripciones)
        opciones.push_back({e->f1, e->f2, e->f3});
    const std::vector<int> elegidas = Elegir(opciones);
    for (int i = 0; i < manga_->Inscripciones.size(); ++i)
        manga_->Inscripciones[i]->frecuencia = elegidas[size_t(i)];
}

}  // namespace manager
