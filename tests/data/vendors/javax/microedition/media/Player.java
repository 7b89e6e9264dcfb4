package javax.microedition.media;

public interface Player extends Controllable {
  int UNREALIZED = 100;
  int REALIZED = 200;
  int PREFETCHED = 300;
  int STARTED = 400;
  int CLOSED = 0;

  void realize() throws MediaException;

  void prefetch() throws MediaException;

  void start() throws MediaException;

  void stop() throws MediaException;

  void deallocate();

  void close();

  void setLoopCount(int count);

  long setMediaTime(long now) throws MediaException;

  int getState();
}
