import { render } from 'preact';
import './views/style/tokens.css';
import './views/style/base.css';
import { App } from './views/App';
import { Router } from './views/router/Router';

const root = document.getElementById('root');
if (!root) throw new Error('the host document has no element "root" to attach the portal to');
render(
  <Router>
    <App />
  </Router>,
  root,
);
