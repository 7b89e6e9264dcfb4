package javax.wireless.messaging;

public interface Message {}
