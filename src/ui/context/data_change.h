#pragma once
// What changed in the database, as the context announces it.
struct DataChange {
    // CALL: the saved outcome (or removal) of the call reminder of job `id`.
    enum Kind { EVERYTHING, JOB, CLIENT, CALL };
    Kind kind = EVERYTHING;
    long long id = 0;  // the job or client; a deleted one is no longer in the database
};
