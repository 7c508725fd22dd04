import { render } from 'preact';
import './views/style/tokens.css';
import './views/style/base.css';
import { QueryCache } from './data/query/query-cache';
import { QueryCacheProvider } from './data/query/query-cache-provider';
import { moveTokenFromPageStorage } from './data/session/session-token';
import { fireAndForget } from './fire-and-forget';
import { onSessionEnd } from './data/session/session-end';
import { refreshStoredQueries } from './data/query/stored-query-refresh';
import { pageStore } from './data/store/page-store';
import { App } from './views/App';
import { Router } from './views/router/Router';

const root = document.getElementById('root');
if (!root) throw new Error('the host document has no element "root" to attach the portal to');

// A token an older build left in the page's storage moves into the shell's protected
// store before the session guard first reads.
fireAndForget(moveTokenFromPageStorage(), 'moving the session token');

// One cache of query results for the life of the page, made before the view tree exists.
const queryCache = new QueryCache();
// Its results belong to the student signed in; the next one must not see them.
onSessionEnd(() => queryCache.clear());
// Stored course content on screen follows what a download changes.
refreshStoredQueries(queryCache, pageStore);

render(
  <QueryCacheProvider cache={queryCache}>
    <Router>
      <App />
    </Router>
  </QueryCacheProvider>,
  root,
);
