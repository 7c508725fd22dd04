// The page's one LocalStore. It touches nothing until its first operation, which opens the
// database. Components reach it through LocalStoreContext, which tests can point elsewhere.
import { createContext } from 'preact';
import { LocalStore } from './local-store';

export const pageStore = new LocalStore();

export const LocalStoreContext = createContext<LocalStore>(pageStore);
