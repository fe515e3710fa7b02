#pragma once

// The decimal separator and the time formats made of it, and the translatable texts that the timing program's units
// share.

#include <QString>

namespace timing {

// Decimals of spoken seconds; the options window writes it (3 when its text is not a number).
inline int DecimalesLectura = 0;

// The decimal separator of screen texts: the current default locale's. It and the texts below are made again
// only when the default locale changes.
QString DecimalSeparator();

// Text of a lap time that does not exist ("--:--" separator "---") and the format of a lap time.
QString SinTiempoVuelta();
QString FormatoVuelta();
// The format of a time under a minute ("ss" separator "zzz").
QString FormatoSegundos();

// ---------------------------------------------------------------------------------------------------------------
// Shared translatable texts. The Spanish source is the catalogue key; Text() gives the current translation.

enum class SharedText {
    Kolvar,
    Hour, Hours, Minute, Minutes, Second, Seconds,
    SpeechOn, SpeechOff,
    RaceClassification, LapClassification,
    Pos, Driver, Laps, Time, BestLap, Average, Last, Interval, Gap,
    AllCarsReady, Start, FirstPosition, FastLap, PersonalLap, PersonalRecord, StopAndGo,
    RaceEndTrackClosed, PracticeEndTrackClosed, RaceEndFor, ForFinal, TrackRecord, EstimatedLaps,
    PersonalResultImproved, EstimateImproved, Detected, AtTime, MinimumTimeError, DriverChangeIn,
    DriverChangeTimeStart, DriverChangeTimeEnd, TrackOpenForDrivers, TrackOpenForPractice,
    LapsPerDriver, Top10, Transponder, Session,
};

const char *SourceText(SharedText text);
QString Text(SharedText text);

}  // namespace timing
