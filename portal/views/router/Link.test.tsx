// @vitest-environment happy-dom
import { cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { Link } from './Link';
import { isInPageClick } from './link-click';
import { Router, useLocation } from './Router';

afterEach(cleanup);

const plain = { button: 0, ctrlKey: false, shiftKey: false, altKey: false, metaKey: false, defaultPrevented: false };

describe('isInPageClick', () => {
  it.each([
    ['a plain primary click', plain, null, false, true],
    ['a click on a link for this window', plain, '_self', false, true],
    ['a middle click', { ...plain, button: 1 }, null, false, false],
    ['a secondary click', { ...plain, button: 2 }, null, false, false],
    ['Ctrl', { ...plain, ctrlKey: true }, null, false, false],
    ['Shift', { ...plain, shiftKey: true }, null, false, false],
    ['Alt', { ...plain, altKey: true }, null, false, false],
    ['Meta', { ...plain, metaKey: true }, null, false, false],
    ['a click already handled', { ...plain, defaultPrevented: true }, null, false, false],
    ['a link for another window', plain, '_blank', false, false],
    ['a download link', plain, null, true, false],
  ])('%s: handled in the page = %s', (_case, click, target, download, expected) => {
    expect(isInPageClick(click, target, download)).toBe(expected);
  });
});

function ShowPath() {
  const { pathname, search, hash } = useLocation();
  return <output>{pathname + search + hash}</output>;
}

function renderLinks() {
  return render(
    <Router>
      <Link to="/progress">Progress</Link>
      <Link to="/courses?tab=all#top">Here</Link>
      <ShowPath />
    </Router>,
  );
}

describe('Link', () => {
  beforeEach(() => window.history.replaceState(null, '', '/courses?tab=all#top'));

  it('shows its target as its address', () => {
    const { getByText } = renderLinks();
    expect(getByText('Progress').getAttribute('href')).toBe('/progress');
  });

  it('navigates in the page on a plain click, pushing an entry that the router shows', () => {
    const { getByText, container } = renderLinks();
    const entries = window.history.length;
    const notCancelled = fireEvent.click(getByText('Progress'), { button: 0 });
    expect(notCancelled).toBe(false);
    expect(window.location.pathname).toBe('/progress');
    expect(window.history.length).toBe(entries + 1);
    expect(container.querySelector('output')?.textContent).toBe('/progress');
  });

  it('replaces the entry when the target is exactly where we are', () => {
    const { getByText } = renderLinks();
    const entries = window.history.length;
    fireEvent.click(getByText('Here'), { button: 0 });
    expect(window.history.length).toBe(entries);
    expect(window.location.pathname + window.location.search + window.location.hash).toBe('/courses?tab=all#top');
  });

  it('leaves a click with a modifier to the browser', () => {
    const { getByText } = renderLinks();
    const entries = window.history.length;
    const notCancelled = fireEvent.click(getByText('Progress'), { button: 0, ctrlKey: true });
    expect(notCancelled).toBe(true);
    expect(window.history.length).toBe(entries);
  });
});
