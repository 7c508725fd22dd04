import { useLayoutEffect, useRef } from 'preact/hooks';
import './sign-in.css';

export interface SignInFormProps {
  email: string;
  password: string;
  // Shown above the button when not empty.
  error: string;
  busy: boolean;
  onEmailInput: (value: string) => void;
  onPasswordInput: (value: string) => void;
  onSubmit: () => void;
}

// The sign-in card. The browser's own input checks are off: whatever is typed goes to the
// server, which alone decides. The inputs are still marked required for screen readers.
export function SignInForm({ email, password, error, busy, onEmailInput, onPasswordInput, onSubmit }: SignInFormProps) {
  // Typing works at once whenever the form is shown. The autofocus attribute would not do:
  // the platform honours it only once per page load, and the form comes back after a
  // sign-out without one.
  const emailInput = useRef<HTMLInputElement>(null);
  useLayoutEffect(() => emailInput.current?.focus(), []);

  return (
    <main class="sign-in">
      <div class="sign-in__card">
        <h1 class="sign-in__heading">Sign in</h1>
        <form
          noValidate
          onSubmit={(event) => {
            event.preventDefault();
            onSubmit();
          }}
        >
          <label class="sign-in__label" for="email">
            Email
          </label>
          {/* A text input asking for the email keyboard, not type="email": the platform strips
              spaces around an email field's value, and the address must go exactly as typed. */}
          <input
            class="sign-in__input"
            id="email"
            ref={emailInput}
            type="text"
            inputMode="email"
            autocomplete="email"
            autocapitalize="off"
            spellcheck={false}
            aria-required="true"
            value={email}
            onInput={(event) => onEmailInput(event.currentTarget.value)}
          />
          <label class="sign-in__label" for="password">
            Password
          </label>
          <input
            class="sign-in__input"
            id="password"
            type="password"
            autocomplete="current-password"
            aria-required="true"
            value={password}
            onInput={(event) => onPasswordInput(event.currentTarget.value)}
          />
          {error ? (
            <p class="sign-in__error" role="alert">
              {error}
            </p>
          ) : null}
          {/* Disabled while busy, which also stops Enter in a field from submitting again. */}
          <button type="submit" class="sign-in__submit dim-when-disabled responsive-transition" disabled={busy}>
            {busy ? 'Signing in\u2026' : 'Sign in'}
          </button>
        </form>
      </div>
    </main>
  );
}
