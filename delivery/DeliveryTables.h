#pragma once

#include "common/dbase/SequentialTable.h"
#include "common/dbase/Table.h"

namespace quelvane::delivery {

// The seven tables of a run, opened in this order and closed in the same order. Nothing is read
// from ASIGT; it is held with the others so that the host cannot use the working tables mid-run,
// and opened as SOLUC is, a piece at a time, so that its rows are not all read for nothing.
// SOLUC, which may run to a million rows, is read as it is walked.
struct DeliveryTables {
    dbase::SequentialTable soluc;
    dbase::Table grupos;
    dbase::Table profesores;
    dbase::Table aulas;
    dbase::Table asignaturas;
    dbase::Table tramos;
    dbase::SequentialTable asig;

    void close()
    {
        soluc.close();
        grupos.close();
        profesores.close();
        aulas.close();
        asignaturas.close();
        tramos.close();
        asig.close();
    }
};

} // namespace quelvane::delivery
