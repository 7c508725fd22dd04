import type { ComponentChildren } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { CrossIcon, MenuIcon } from '../icons';
import { OnlineIndicator } from '../online/OnlineIndicator';
import { useOnlineStatus } from '../online/online-status';
import { Link } from '../router/Link';
import { useLocation } from '../router/Router';
import { isNavItemActive, NAV_ITEMS } from './nav-items';
import { SignOutDialog } from './SignOutDialog';
import { useSignOut } from './use-sign-out';
import './app-frame.css';

export interface AppFrameProps {
  children?: ComponentChildren;
  // The header's place for the synchronisation control, after the connectivity indicator.
  syncControl?: ComponentChildren;
}

export function AppFrame({ children, syncControl }: AppFrameProps) {
  const { pathname } = useLocation();
  const [sidebarOpen, setSidebarOpen] = useState(false);
  const online = useOnlineStatus();
  const signOut = useSignOut(online);
  const signOutButton = useRef<HTMLButtonElement>(null);
  const content = useRef<HTMLElement>(null);
  const openButton = useRef<HTMLButtonElement>(null);
  const closeButton = useRef<HTMLButtonElement>(null);
  const closeSidebar = () => setSidebarOpen(false);
  // Dismissing the drawer hands keyboard focus back to the control that opened it.
  const dismissSidebar = () => {
    setSidebarOpen(false);
    openButton.current?.focus();
  };

  // An opened drawer takes keyboard focus, so the next Tab moves through its links rather
  // than through the dimmed page beneath it.
  useEffect(() => {
    if (sidebarOpen) closeButton.current?.focus();
  }, [sidebarOpen]);

  // The content area scrolls on its own; a new page starts at its top.
  useLayoutEffect(() => {
    if (content.current) content.current.scrollTop = 0;
  }, [pathname]);

  return (
    <div class="app-frame">
      {sidebarOpen ? <div class="app-frame__overlay" aria-hidden="true" onClick={dismissSidebar} /> : null}

      <aside class="sidebar" data-open={sidebarOpen ? '' : undefined} aria-label="Sidebar navigation">
        <div class="sidebar__top">
          <span class="sidebar__brand">Quillorn</span>
          <button type="button" class="sidebar__close" aria-label="Close sidebar" ref={closeButton} onClick={dismissSidebar}>
            <CrossIcon class="sidebar__close-icon" />
          </button>
        </div>

        <nav class="sidebar__nav" aria-label="Main navigation">
          {NAV_ITEMS.map((item) => {
            const active = isNavItemActive(pathname, item.to);
            return (
              <Link
                key={item.to}
                to={item.to}
                class="sidebar__item responsive-transition"
                data-active={active ? '' : undefined}
                aria-current={active ? 'page' : undefined}
                onClick={closeSidebar}
              >
                <span aria-hidden="true">{item.icon}</span>
                <span>{item.label}</span>
              </Link>
            );
          })}
        </nav>

        <button type="button" class="sidebar__sign-out" ref={signOutButton} onClick={signOut.signOut}>
          Sign out
        </button>
      </aside>

      <div class="app-frame__main">
        <header class="app-header">
          <button
            type="button"
            class="app-header__open"
            ref={openButton}
            aria-label="Open sidebar"
            aria-expanded={sidebarOpen}
            onClick={() => setSidebarOpen(true)}
          >
            <MenuIcon class="app-header__open-icon" />
          </button>
          <h1 class="app-header__title">Student Portal</h1>
          <div class="app-header__controls">
            <OnlineIndicator />
            {syncControl}
          </div>
        </header>

        <main class="app-frame__content" ref={content}>
          {children}
        </main>
      </div>

      {signOut.question ? (
        <SignOutDialog
          unsentCount={signOut.question.unsentCount}
          online={online}
          syncing={signOut.question.syncing}
          failure={signOut.question.failure}
          onSyncNow={signOut.syncNow}
          onSignOut={signOut.confirm}
          onCancel={() => {
            signOut.cancel();
            signOutButton.current?.focus();
          }}
        />
      ) : null}
    </div>
  );
}
