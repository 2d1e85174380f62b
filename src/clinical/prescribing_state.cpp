/*
 * Keeps one shared state and one shared opener, created on first use.
 */
#include "clinical/prescribing_state.h"

PrescribingState &prescribingState() {
    static PrescribingState state;
    return state;
}

DiagnosisRecordsOpener &diagnosisRecordsOpener() {
    static DiagnosisRecordsOpener opener;
    return opener;
}
