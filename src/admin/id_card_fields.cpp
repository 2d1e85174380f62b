/*
 * Keeps one process-wide record, created on first call, returned by reference.
 */
#include "admin/id_card_fields.h"

IdCardFields &handedIdCardFields() {
    static IdCardFields fields;
    return fields;
}
