// Test-only entry that puts the data layer's store code on the page, so that browser tests
// can drive the same code the portal ships against the browser's own indexed database.
// Bundled by the browser tests themselves; never part of the portal bundle.
import { LocalStore } from '../../../portal/data/store/local-store';
import { startLiveQuery } from '../../../portal/data/store/live-query';
import { recordProgress } from '../../../portal/data/progress/progress-tracker';
import { claimUnclaimedRows } from '../../../portal/data/store/unclaimed-rows';

const harness = { LocalStore, startLiveQuery, recordProgress, claimUnclaimedRows };

export type StoreHarness = typeof harness;

declare global {
  interface Window {
    storeHarness: StoreHarness;
  }
}

window.storeHarness = harness;
