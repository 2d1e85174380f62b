#pragma once
// The points where a test can stop a data administration routine (initial data, backup,
// restore, compaction, migration) half-way: the hook returns false and the step fails there as
// if the database or the disk had refused it, or the hook ends the process (the kill tests).

#include <functional>

enum class DataStep {
    InitialDataTable,   // a table cleared; detail: tables cleared so far
    InitialDataLogged,  // the log row written, before the commit
    BackupPiece,        // SQLite: detail 1, 2 ... pieces copied; 0 the copy complete, before its rename
    BackupToolRan,      // PostgreSQL: pg_dump done, before its file is renamed into place
    RestoreCopied,      // SQLite: the backup copied beside the database
    RestoreChecked,     // SQLite: the copy checked
    RestoreReplacing,   // SQLite: detail 1 the database locked, 2 the old file kept, 3 replaced
    RestoreToolStarted, // PostgreSQL: pg_restore is running
    CompactRunning,     // SQLite: inside VACUUM; detail counts up while it runs
    MigrationTable,     // a table copied and counted; detail: its number from 1
    MigrationCopied,    // every table copied, indexes and identities done, before the commit
    MigrationCommitted, // the server's transaction committed, Config.ini not yet switched
    MigrationConfig,    // the new Config.ini written beside the old one, before its rename
};

// Returns false to fail the step.
using DataAdminHook = std::function<bool(DataStep step, int detail)>;
// Replaces the hook (an empty one: none) and returns the one it replaced.
DataAdminHook SetDataAdminHook(DataAdminHook hook);
// What the routines call at each point: true when there is no hook or it lets the step pass.
bool DataAdminStep(DataStep step, int detail = 0);
