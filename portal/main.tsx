import { render } from 'preact';
import './views/style.css';

function Placeholder() {
  return <h1>Student Portal</h1>;
}

const root = document.getElementById('root');
if (root) render(<Placeholder />, root);
