// Bundled by store-harness.ts and run inside a portal page: the portal's own store code on
// the page's real database, so a test can lay out rows beforehand and read them afterwards.
import { LocalStore } from '../../../portal/data/store/local-store';

(window as unknown as { quillornStore: LocalStore }).quillornStore = new LocalStore();
