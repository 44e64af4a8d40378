#pragma once

#include "common/xml/StreamedSave.h"
#include "delivery/CodeBook.h"
#include "delivery/Delivery.h"
#include "delivery/DeliveryTables.h"

// The translation of SOLUC's rows into the actividad elements of the timetable document.
namespace quelvane::delivery {

// Reads SOLUC and the lookup tables of `tables`, which the delivery run owns. Appends one
// actividad to horario, the element that `output` is saving, per translatable row: the lessons in
// SOLUC's order, then the tasks in SOLUC's order, handed to `output` as they are made. Keys that
// stand for a longer or repeated code go back as that code. Returns the counts and the rows passed
// over; outputFile is left empty. Leaves SOLUC at its end and the lookup tables on whatever record
// they last found.
DeliverySummary EscribirActividades(DeliveryTables& tables, const CodeBook& codes, xml::StreamedSave& output);

} // namespace quelvane::delivery
