#pragma once
// What changed in the database, as the context announces it.
struct DataChange {
    // CALL: the saved outcome (or removal) of the call reminder of job `id`.
    enum Kind { EVERYTHING, JOB, CLIENT, CALL };
    Kind kind = EVERYTHING;
    long long id = 0;  // the job or client; a deleted one is no longer in the database
    // JOB: the job's client after the change and, when it moved or was deleted, the one it had
    // before (0 where not known; a page that needs them then reads everything again).
    long long client_id = 0;
    long long former_client_id = 0;
};
