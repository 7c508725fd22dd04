import { useOnlineStatus } from './online-status';
import './online-indicator.css';

export function OnlineIndicator() {
  const online = useOnlineStatus();
  const state = online ? 'online' : 'offline';
  // A status region, so assistive technology announces losing and regaining the connection.
  return (
    <div class="online-indicator" data-state={state} role="status">
      <span class="online-indicator__dot" aria-hidden="true" />
      <span class="online-indicator__word">{online ? 'Online' : 'Offline'}</span>
    </div>
  );
}
