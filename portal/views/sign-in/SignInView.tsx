import { useContext, useEffect, useRef, useState } from 'preact/hooks';
import { rememberAccount } from '../../data/session/session-account';
import { setToken } from '../../data/session/session-token';
import { LocalStoreContext } from '../../data/store/page-store';
import { claimUnclaimedRows } from '../../data/store/unclaimed-rows';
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
  const store = useContext(LocalStoreContext);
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
      const { token, account } = await signIn(email, password);
      // The account before the token: a stored token always has its account beside it.
      rememberAccount(account);
      await setToken(token);
      // Rows kept from before accounts were told apart go to this first account. If that
      // fails they stay unclaimed for the next sign-in; the student goes on either way.
      await claimUnclaimedRows(store, account).catch((error: unknown) => console.error('claiming the unclaimed rows failed:', error));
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
