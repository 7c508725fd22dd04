import { useEffect, useRef, useState } from 'preact/hooks';
import { setToken } from '../../data/session/session-token';
import { signIn } from '../../data/server/server-calls';
import { fireAndForget } from '../../fire-and-forget';
import { navigate } from '../router/history';
import { ROUTE_PATHS } from '../router/paths';
import { SignInForm } from './SignInForm';

// Whatever went wrong (wrong password, no connection, time-out, a server fault), the
// student is told one thing.
export const SIGN_IN_FAILED = 'Invalid email or password. Please try again.';

// The sign-in page ("/login"), full page and outside the frame. Its state lives only as
// long as the page is shown: coming back shows empty fields.
export function SignInView() {
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  // Set at once on submit, before the disabled button is even drawn, so that two quick
  // submissions cannot both start a request.
  const underway = useRef(false);
  const shown = useRef(true);
  useEffect(
    () => () => {
      shown.current = false;
    },
    [],
  );

  const submit = async () => {
    if (underway.current) return;
    underway.current = true;
    setError('');
    setBusy(true);
    try {
      // Sent exactly as typed: not trimmed, not checked.
      const token = await signIn(email, password);
      await setToken(token);
      navigate(ROUTE_PATHS.courses, { replace: true });
    } catch (reason) {
      console.warn('sign-in failed:', reason instanceof Error ? reason.message : reason);
      if (shown.current) setError(SIGN_IN_FAILED);
    } finally {
      underway.current = false;
      if (shown.current) setBusy(false);
    }
  };

  return (
    <SignInForm
      email={email}
      password={password}
      error={error}
      busy={busy}
      onEmailInput={setEmail}
      onPasswordInput={setPassword}
      onSubmit={() => fireAndForget(submit(), 'signing in')}
    />
  );
}
