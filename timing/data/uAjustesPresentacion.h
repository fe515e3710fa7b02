#pragma once

// Display and print settings: race window colours (COLORES), printed classification (PRINT), lap rating
// (VUELTAS), the options-window keys of the public monitor (MONITOR), the race replay (SONDREVO) and the
// presentation keys of CONFIGURACION; and the current time display format.

#include "uAjustesValor.h"

namespace timing {

struct TAjustesColores {
    AjusteColor Fondo{"COLORES", "Fondo", platform::clBackground};
    AjusteColor Texto{"COLORES", "Texto", platform::clYellow};
    AjusteColor PrimerPuesto{"COLORES", "PrimerPuesto", platform::clRed};
    AjusteColor VueltaRapida{"COLORES", "VueltaRapida", platform::clBlue};
    AjusteColor ListaPilotos{"COLORES", "ListaPilotos", platform::TColor(0x00FFF7F7)};
    AjusteColor CronoActivo{"COLORES", "CronoActivo", platform::clNavy};
    AjusteColor CronoPausa{"COLORES", "CronoPausa", platform::clGreen};
    AjusteColor CronoDetenido{"COLORES", "CronoDetenido", platform::clRed};
    // "Modo Nocturno": a switch of the running program, never read from or written to the settings file.
    AjusteBool ModoNocturno{"COLORES", "ModoNocturno", false};
};

struct TAjustesImpresion {
    AjusteBool ColNum{"PRINT", "ColNum", true};
    AjusteBool ColEst{"PRINT", "ColEst", false};
    AjusteBool ColPiloto{"PRINT", "ColPiloto", true};
    AjusteBool ColLaps{"PRINT", "ColLaps", true};
    AjusteBool ColPos{"PRINT", "ColPos", true};
    AjusteBool ColLast{"PRINT", "ColLast", false};
    AjusteBool ColTime{"PRINT", "ColTime", true};
    AjusteBool ColBest{"PRINT", "ColBest", true};
    AjusteBool ColMean{"PRINT", "ColMean", true};
    AjusteBool ColDIFF{"PRINT", "ColDIFF", true};
    AjusteBool ColGap{"PRINT", "ColGap", true};
    AjusteBool ColDevStd{"PRINT", "ColDevStd", true};
    AjusteBool ColConsistencia{"PRINT", "ColConsistencia", true};
    AjusteBool ColMediaUltimas{"PRINT", "ColMediaUltimas", true};
    AjusteTexto FontSize{"PRINT", "FontSize", "10"};
    AjusteTexto FontSizeLaps{"PRINT", "FontSizeLaps", "10"};
    AjusteBool PrintTop10{"PRINT", "PrintTop10", true};
};

struct TAjustesVueltas {
    // Seconds above the minimum lap time for a very good, good and bad lap; a factor of it for a very bad one.
    AjusteFloat MuyBuena{"VUELTAS", "MuyBuena", 0};
    AjusteFloat Buena{"VUELTAS", "Buena", 1};
    AjusteFloat Mala{"VUELTAS", "Mala", 2};
    AjusteFloat MuyMala{"VUELTAS", "MuyMala", 2};
    AjusteEntero FontSize{"VUELTAS", "FontSize", 8};
    AjusteBool GrabarVueltasEntrenamiento{"VUELTAS", "GrabarVueltasEntrenamiento", false};
};

// The public monitor's colours and background picture ("default" the blue gradient, a picture file, or empty for
// the list background colour).
struct TColoresMonitor {
    AjusteColor Texto{"MONITOR", "ColorLetraMonitor", platform::clWhite};
    AjusteColor Texto2{"MONITOR", "ColorLetraMonitor2", platform::clYellow};
    AjusteColor Sombra{"MONITOR", "ColorSombraLetraMonitor", platform::clBlack};
    AjusteColor CabeceraFondo{"MONITOR", "ColorCabeceraMonitor", platform::clNavy};
    AjusteColor CabeceraTexto{"MONITOR", "ColorLetraCabeceraMonitor", platform::clWhite};
    AjusteColor Fondo{"MONITOR", "ColorFondoMonitor", platform::clWhite};
    AjusteColor FinalizadoTexto{"MONITOR", "ColorCocheParadoMonitor", platform::TColor(0x00A0A0A0)};
    AjusteColor FinalizadoFondo{"MONITOR", "ColorCocheFinalizadoMonitor", platform::TColor(0x00824A49)};
    AjusteColor DetenidoFondo{"MONITOR", "ColorCocheStopMonitor", platform::clRed};
    AjusteColor DetenidoTexto{"MONITOR", "ColorCocheStopTextoMonitor", platform::TColor(0x000030D0)};
    AjusteTexto FicheroFondo{"MONITOR", "FicheroFondoMonitor", "default"};
};

struct TAjustesMonitor {
    AjusteTexto PausaMonitorPilotos{"MONITOR", "PausaMonitorPilotos", "5"};
    // Screen of the public monitor, from 1: one of the screen list's entries, or empty when none.
    AjusteTexto Screen2{"MONITOR", "Screen2", "1"};
    AjusteEntero Screen1{"MONITOR", "Screen1", 0};  // screen of the race window, from 0
    AjusteNumero MaxDecimales{"MONITOR", "MaxDecimales", "3", 3};
    AjusteBool Numero{"MONITOR", "Numero", true};
    AjusteBool Estimacion{"MONITOR", "Estimacion", true};
    AjusteBool Foto{"MONITOR", "Foto", false};
    AjusteBool Bandera{"MONITOR", "Bandera", false};
    AjusteBool Piloto{"MONITOR", "Piloto", true};
    AjusteBool Vueltas{"MONITOR", "Vueltas", true};
    AjusteBool Posicion{"MONITOR", "Posicion", true};
    AjusteBool TiempoUltima{"MONITOR", "TiempoUltima", true};
    AjusteBool TiempoTotal{"MONITOR", "TiempoTotal", true};
    AjusteBool TiempoMejor{"MONITOR", "TiempoMejor", true};
    AjusteBool TiempoMedia{"MONITOR", "TiempoMedia", true};
    AjusteBool Diferencia{"MONITOR", "Diferencia", true};
    AjusteBool Gap{"MONITOR", "Gap", true};
    AjusteBool Color{"MONITOR", "Color", true};
    AjusteBool Abreviado{"MONITOR", "Abreviado", true};
    AjusteBool DesviacionStd{"MONITOR", "DesviacionStd", true};
    AjusteBool Consistencia{"MONITOR", "Consistencia", true};
    AjusteBool ActivarPaginacion{"MONITOR", "ActivarPaginacion", true};
    AjusteTexto TamanoLetra{"MONITOR", "TamanoLetra", "0"};  // 0 = automatic
    AjusteBool Mostrar{"MONITOR", "Mostrar", false};        // the public monitor is shown
    AjusteBool MostrarLogo{"MONITOR", "MostrarLogo", false};
    AjusteTexto Logo{"MONITOR", "Logo", ""};
    AjusteBool FullScreen2{"MONITOR", "FullScreen2", false};
    AjusteBool TopQualify{"MONITOR", "TopQualify", true};
    AjusteBool TopQualifyPractice{"MONITOR", "TopQualifyPractice", true};
    // Where the monitor window was when it last closed.
    AjusteEntero Monitor_X{"CONFIGURACION", "Monitor_X", 0};
    AjusteEntero Monitor_Y{"CONFIGURACION", "Monitor_Y", 0};
    TColoresMonitor Colores;
};

struct TAjustesSondrevo {
    AjusteEntero FPS{"SONDREVO", "FPS", 25};
    AjusteBool Embedded{"SONDREVO", "Embedded", true};  // docked in the lap list window
    AjusteColor PathColor{"SONDREVO", "PathColor", platform::clYellow};
    AjusteBool Enabled{"SONDREVO", "Enabled", false};
    AjusteBool ShowPath{"SONDREVO", "ShowPath", false};
};

// Presentation keys of CONFIGURACION.
struct TAjustesPantalla {
    AjusteBool MostrarEventos{"CONFIGURACION", "MostrarEventos", true};
    AjusteBool MostrarDiferenciaTiempos{"CONFIGURACION", "MostrarDiferenciaTiempos", true};
    AjusteEntero MostrarNumeracion{"CONFIGURACION", "MostrarNumeracion", 1};  // 0 dorsal, 1 number, 2 licence
    AjusteBool CuentasAtras{"CONFIGURACION", "CuentasAtras", false};
    AjusteEntero ConsolaMaxPilotos{"CONFIGURACION", "ConsolaMaxPilotos", 0};
    AjusteNumero TiempoGrupoGap{"CONFIGURACION", "TiempoGrupoGap", "3", 0, false};  // seconds
    AjusteBool SemaforoSalida{"CONFIGURACION", "SemaforoSalida", true};
    AjusteBool BloquearGraficos{"CONFIGURACION", "BloquearGraficos", true};
};

void CargarColores(const TLectorAjustes &lector, TAjustesColores &c);
void GuardarColores(TEscritorAjustes &escritor, const TAjustesColores &c);
void CargarImpresion(const TLectorAjustes &lector, TAjustesImpresion &p);
void GuardarImpresion(TEscritorAjustes &escritor, const TAjustesImpresion &p);
void CargarVueltas(const TLectorAjustes &lector, TAjustesVueltas &v);
void GuardarVueltas(TEscritorAjustes &escritor, const TAjustesVueltas &v);
// `pantallas`: number of screens; Screen2 keeps only a text that names one of them.
void CargarMonitor(const TLectorAjustes &lector, TAjustesMonitor &m, int pantallas);
struct TPantallasMonitor {
    int ventanaCarrera = 0;               // screen of the race window, from 0
    std::optional<int> monitorVisible;    // screen of the visible monitor window, from 0
    std::optional<std::pair<int, bool>> topQualify;  // width and bold of the monitor window's top-qualify list
};
void GuardarMonitor(TEscritorAjustes &escritor, const TAjustesMonitor &m, const TPantallasMonitor &pantallas,
                    const RegistroAjustes &registro);
void CargarSondrevo(const TLectorAjustes &lector, TAjustesSondrevo &s);
void GuardarSondrevo(TEscritorAjustes &escritor, const TAjustesSondrevo &s);

// Values the lap grid, the race window and the replay read, converted by the apply step.
inline double UmbralMuyBuena = 0;           // days
inline double UmbralBuena = 1.0 / 86400;
inline double UmbralMala = 2.0 / 86400;
inline double TiempoGrupoGap = 3.0 / 86400;  // days
inline platform::TColor ColorTrazada = platform::clYellow;

void AplicarPresentacion(const TAjustesVueltas &v, const TAjustesPantalla &p, const TAjustesSondrevo &s,
                         const RegistroAjustes &registro);

// The current time display format and its placeholder: the long pair for a race marked long, else the lap pair.
inline bool CarreraLarga = false;
inline QString FormatoTiempoActual;
inline QString SinTiempoActual;
void SeleccionarFormatoTiempo();

}  // namespace timing
