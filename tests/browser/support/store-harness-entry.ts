// Bundled by store-harness.ts and run inside a portal page: the portal's own store code on
// the page's real database, so a test can lay out rows beforehand and read them afterwards,
// or make stores and live queries of its own.
import { recordProgress } from '../../../portal/data/progress/progress-tracker';
import { startLiveQuery } from '../../../portal/data/store/live-query';
import { LocalStore } from '../../../portal/data/store/local-store';
import { claimUnclaimedRows } from '../../../portal/data/store/unclaimed-rows';

const storeModules = { LocalStore, startLiveQuery, recordProgress, claimUnclaimedRows };

export type StoreModules = typeof storeModules;

Object.assign(window, { quillornStore: new LocalStore(), storeModules });
