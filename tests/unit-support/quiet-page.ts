import type { PageSignals } from '../../portal/data/query/page-signals';

// A page that is always visible and never hears of a change in connectivity, so a query
// cache refetches only when a test asks it to.
export const quietPage: PageSignals = {
  isVisible: () => true,
  onVisibilityChange: () => () => undefined,
  onConnectivityNotice: () => () => undefined,
};
