import './sign-in.css';

// The sign-in page ("/login"), full page and outside the frame. For now it shows only its
// card and heading; the form arrives together with access to the content server.
export function SignInView() {
  return (
    <main class="sign-in">
      <div class="sign-in__card">
        <h1 class="sign-in__heading">Sign in</h1>
      </div>
    </main>
  );
}
